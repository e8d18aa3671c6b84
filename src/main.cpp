/*
 * Hands control to qel::run, which ends the process itself.
 */
#include "src/shell/run.hpp"

int main() { qel::run(); }

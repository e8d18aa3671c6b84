#include "src/lib/run.hpp"

int main() { qel::run(); }

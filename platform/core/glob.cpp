/*
 * Turns a pattern into tokens and matches them by filling a table, so the work grows with tokens
 * times text length and never backtracks. The two public matchers share match_tokens and differ
 * only in how they read the pattern.
 */
#include "platform/core/glob.hpp"

#include <vector>

namespace qel {
namespace {

enum class TokenKind { literal, star, double_star };
struct Token {
  TokenKind kind;
  char c = 0;
};

std::vector<Token> path_tokens(std::string_view pattern) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // A backslash at the very end has nothing to escape and falls through to stand for itself.
    if (c == '\\' && i + 1 < pattern.size()) {
      tokens.push_back({TokenKind::literal, pattern[++i]});
    } else if (c == '*' && i + 1 < pattern.size() && pattern[i + 1] == '*') {
      tokens.push_back({TokenKind::double_star});
      ++i;
    } else if (c == '*') {
      tokens.push_back({TokenKind::star});
    } else {
      tokens.push_back({TokenKind::literal, c});
    }
  }
  return tokens;
}

// matches[j] tells whether tokens[i..] match text[j..]; filled from the end.
bool match_tokens(const std::vector<Token>& tokens, std::string_view text) {
  const size_t n = text.size();
  // Two rows suffice: next is the row for tokens[i+1..], current the one for tokens[i..].
  std::vector<char> next(n + 1, 0), current(n + 1, 0);
  next[n] = 1;  // no tokens left matches only the end of the text
  for (size_t i = tokens.size(); i-- > 0;) {
    const Token& t = tokens[i];
    current.assign(n + 1, 0);
    // Runs downwards because the stars read current[j + 1], which must be filled already.
    for (size_t j = n + 1; j-- > 0;) {
      switch (t.kind) {
        case TokenKind::literal:
          current[j] = j < n && text[j] == t.c && next[j + 1];
          break;
        case TokenKind::star:
          current[j] = next[j] || (j < n && text[j] != '/' && current[j + 1]);
          break;
        case TokenKind::double_star:
          current[j] = next[j] || (j < n && current[j + 1]);
          break;
      }
    }
    std::swap(next, current);
  }
  return next[0];
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  std::vector<Token> tokens;
  // "*" becomes double_star, so here it crosses "/" as well, and a backslash is an ordinary
  // character.
  for (char c : pattern)
    tokens.push_back(c == '*' ? Token{TokenKind::double_star} : Token{TokenKind::literal, c});
  return match_tokens(tokens, text);
}

bool path_glob_match(std::string_view pattern, std::string_view path) {
  return match_tokens(path_tokens(pattern), path);
}

std::string glob_escape(std::string_view literal) {
  std::string out;
  for (char c : literal) {
    if (c == '*' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace qel

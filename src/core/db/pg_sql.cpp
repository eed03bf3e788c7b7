// The dialect translation works on tokens: literals and names are never
// looked into, and each rewrite looks only at the tokens of its own
// parenthesis group, so a subquery is translated as a query of its own.
#include "core/db/pg_sql.h"

#include <cctype>
#include <iterator>
#include <map>

namespace gw::db {
namespace {

enum class Kind { Space, String, Name, Word, Param, Symbol };

struct Token {
  Kind kind;
  std::string text;   // what is written out
  std::string value;  // a name's letters, a parameter's number, a word as written
  int group = 0;      // the innermost parenthesis group the token is in
  std::string before, after;
};

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         (static_cast<unsigned char>(c) & 0x80);
}

std::string QuotedName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  std::vector<int> groups{0};
  int next_group = 1;
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    size_t start = i;
    Token token{Kind::Symbol, "", "", groups.back(), "", ""};
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
      token.kind = Kind::Space;
    } else if (c == '\'') {
      ++i;
      while (i < sql.size()) {
        if (sql[i] == '\'' && i + 1 < sql.size() && sql[i + 1] == '\'') {
          i += 2;
        } else if (sql[i] == '\'') {
          ++i;
          break;
        } else {
          ++i;
        }
      }
      token.kind = Kind::String;
    } else if (c == '"' || c == '[') {
      char close = c == '"' ? '"' : ']';
      ++i;
      while (i < sql.size()) {
        if (sql[i] == close && close == '"' && i + 1 < sql.size() && sql[i + 1] == '"') {
          token.value += '"';
          i += 2;
        } else if (sql[i] == close) {
          ++i;
          break;
        } else {
          token.value += sql[i++];
        }
      }
      token.kind = Kind::Name;
    } else if (c == '?') {
      ++i;
      while (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      token.kind = Kind::Param;
      token.value = std::string(sql.substr(start + 1, i - start - 1));
    } else if (IsWordChar(c)) {
      while (i < sql.size() && IsWordChar(sql[i])) ++i;
      token.kind = Kind::Word;
      token.value = std::string(sql.substr(start, i - start));
    } else if (c == '<' || c == '>' || c == '=' || c == '!') {
      while (i < sql.size() && (sql[i] == '<' || sql[i] == '>' || sql[i] == '=' || sql[i] == '!'))
        ++i;
    } else {
      ++i;
    }
    token.text = std::string(sql.substr(start, i - start));
    if (token.kind == Kind::Symbol && token.text == "(") {
      token.group = next_group;
      groups.push_back(next_group++);
    } else if (token.kind == Kind::Symbol && token.text == ")") {
      if (groups.size() > 1) groups.pop_back();
      token.group = groups.back();
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool IsWord(const Token& t, std::string_view word) {
  return t.kind == Kind::Word && LowerText(t.value) == word;
}

bool IsSymbol(const Token& t, std::string_view symbol) {
  return t.kind == Kind::Symbol && t.text == symbol;
}

// The statement's tokens without blanks, by their place in `tokens`.
class Tokens {
 public:
  Tokens(std::vector<Token>& tokens, size_t begin, size_t end) : tokens_(tokens) {
    for (size_t i = begin; i < end; ++i)
      if (tokens[i].kind != Kind::Space) at_.push_back(i);
  }
  size_t size() const { return at_.size(); }
  Token& operator[](size_t i) { return tokens_[at_[i]]; }
  size_t matching(size_t open) {
    int depth = 0;
    for (size_t j = open; j < size(); ++j) {
      if (IsSymbol((*this)[j], "(")) ++depth;
      if (IsSymbol((*this)[j], ")") && --depth == 0) return j;
    }
    return size();
  }

 private:
  std::vector<Token>& tokens_;
  std::vector<size_t> at_;
};

// --- Named patterns --------------------------------------------------------
// Each construct the translation recognises is a named pattern: a sequence
// of tests, one for each token in turn.

struct Piece {
  enum class Test {
    Word,        // the word `text`, in any case
    Symbol,      // the symbol `text`
    Comparison,  // <, <=, > or >=
    Operand,     // any one token
    ListStart,   // what a select-list item follows: SELECT or a comma
    ListEnd,     // what a select-list item precedes: FROM or a comma
  };
  Test test;
  std::string_view text = {};
};

constexpr Piece Word(std::string_view word) {
  return {Piece::Test::Word, word};
}
constexpr Piece Symbol(std::string_view symbol) {
  return {Piece::Test::Symbol, symbol};
}
constexpr Piece kOperand{Piece::Test::Operand};
constexpr Piece kComparison{Piece::Test::Comparison};

// (a, b) > (c, d), and where its parts are.
constexpr Piece kRowComparison[] = {Symbol("("), kOperand,    Symbol(","), kOperand,
                                    Symbol(")"), kComparison, Symbol("("), kOperand,
                                    Symbol(","), kOperand,    Symbol(")")};
constexpr size_t kRowLeftFirst = 1, kRowLeftSecond = 3, kRowOperator = 5, kRowRightFirst = 7,
                 kRowRightSecond = 9;
// SELECT *, or a star among other items.
constexpr Piece kStarItem[] = {{Piece::Test::ListStart}, Symbol("*"), {Piece::Test::ListEnd}};
constexpr size_t kStar = 1;
// FROM (SELECT ...
constexpr Piece kSubqueryInFrom[] = {Word("from"), Symbol("("), Word("select")};
constexpr size_t kSubqueryOpen = 1;
constexpr Piece kOrderBy[] = {Word("order"), Word("by")};
constexpr Piece kTextWidth[] = {Symbol("("), kOperand, Symbol(")")};
constexpr Piece kIntegerPrimaryKey[] = {Word("integer"), Word("primary"), Word("key")};
constexpr Piece kCollateNocase[] = {Word("collate"), Word("nocase")};
constexpr Piece kCreateTable[] = {Word("create"), Word("table")};
constexpr Piece kAlterTable[] = {Word("alter"), Word("table")};
constexpr Piece kCreateIndex[] = {Word("create"), Word("index")};
constexpr Piece kCreateUniqueIndex[] = {Word("create"), Word("unique"), Word("index")};
constexpr Piece kInsertInto[] = {Word("insert"), Word("into")};

// The functions that make a query one row of totals, which has no order of
// rows to keep.
constexpr std::string_view kAggregates[] = {"count", "max", "min", "sum", "avg", "total"};

bool IsAggregate(const Token& t) {
  if (t.kind != Kind::Word) return false;
  const std::string word = LowerText(t.value);
  for (std::string_view aggregate : kAggregates)
    if (word == aggregate) return true;
  return false;
}

bool Fits(const Token& t, const Piece& piece) {
  switch (piece.test) {
    case Piece::Test::Word:
      return IsWord(t, piece.text);
    case Piece::Test::Symbol:
      return IsSymbol(t, piece.text);
    case Piece::Test::Comparison:
      return t.kind == Kind::Symbol &&
             (t.text == ">" || t.text == ">=" || t.text == "<" || t.text == "<=");
    case Piece::Test::Operand:
      return true;
    case Piece::Test::ListStart:
      return IsWord(t, "select") || IsSymbol(t, ",");
    case Piece::Test::ListEnd:
      return IsWord(t, "from") || IsSymbol(t, ",");
  }
  return false;
}

// The tokens from s[at] on follow `pattern`.
template <size_t N>
bool Matches(Tokens& s, size_t at, const Piece (&pattern)[N]) {
  if (at + N > s.size()) return false;
  for (size_t k = 0; k < N; ++k)
    if (!Fits(s[at + k], pattern[k])) return false;
  return true;
}

// Names in lower case, as the tables were created; the spelling of names
// and aliases is kept for the result columns.
void TranslateNamesAndParameters(Tokens& s, TranslatedSql& out) {
  for (size_t i = 0; i < s.size(); ++i) {
    Token& t = s[i];
    const bool alias = i > 0 && IsWord(s[i - 1], "as");
    if (t.kind == Kind::Name) {
      t.text = QuotedName(LowerText(t.value));
      out.spelling.emplace(LowerText(t.value), t.value);
    } else if (t.kind == Kind::Word && alias) {
      out.spelling.emplace(LowerText(t.value), t.value);
    } else if (t.kind == Kind::Param) {
      int number = t.value.empty() ? out.parameters + 1 : std::stoi(t.value);
      if (number > out.parameters) out.parameters = number;
      t.text = "$" + std::to_string(number);
    }
  }
}

// The table a name token stands for, in lower case.
std::string TableName(const Token& t) {
  if (t.kind == Kind::Name || t.kind == Kind::Word) return LowerText(t.value);
  return "";
}

// SELECT ... * FROM table: the table's columns without the row identity.
void ExpandStars(Tokens& s, const ColumnLister& columns, TranslatedSql& out) {
  for (size_t at = 0; at < s.size(); ++at) {
    if (!Matches(s, at, kStarItem)) continue;
    const size_t i = at + kStar;
    Token& star = s[i];
    size_t from = i + 1;
    while (from < s.size() && !(IsWord(s[from], "from") && s[from].group == star.group)) ++from;
    if (from + 1 >= s.size()) continue;
    std::string table = TableName(s[from + 1]);
    if (table.empty()) continue;
    if (from + 2 < s.size() && (IsSymbol(s[from + 2], ",") || IsWord(s[from + 2], "join")))
      continue;
    std::string list;
    for (const auto& [name, shown] : columns(table)) {
      if (name == kPostgresRowid) continue;
      if (!list.empty()) list += ", ";
      list += QuotedName(name);
      out.spelling.emplace(name, shown);
    }
    if (!list.empty()) star.text = list;
  }
}

// (a, b) > (c, d) written out, as the store's text comparison has no row
// form; the first key alone bounds the range, so an index on it serves.
void SpellOutRowComparisons(Tokens& s) {
  constexpr size_t kLength = std::size(kRowComparison);
  for (size_t i = 0; i < s.size(); ++i) {
    if (!Matches(s, i, kRowComparison)) continue;
    const std::string op = s[i + kRowOperator].text;
    const std::string a = s[i + kRowLeftFirst].text;
    const std::string b = s[i + kRowLeftSecond].text;
    const std::string c = s[i + kRowRightFirst].text;
    const std::string d = s[i + kRowRightSecond].text;
    const std::string strict = op.substr(0, 1);
    s[i].text = "(" + a + " " + strict + "= " + c + " AND (" + a + " " + strict + " " + c +
                " OR (" + a + " = " + c + " AND " + b + " " + op + " " + d + ")))";
    for (size_t j = i + 1; j < i + kLength; ++j) {
      s[j].text.clear();
      s[j].before.clear();
      s[j].after.clear();
    }
    i += kLength - 1;
  }
}

// A subquery in FROM is named, as PostgreSQL wants it.
void NameSubqueries(Tokens& s) {
  for (size_t at = 0; at < s.size(); ++at) {
    if (!Matches(s, at, kSubqueryInFrom)) continue;
    const size_t i = at + kSubqueryOpen;
    size_t close = s.matching(i);
    if (close >= s.size()) continue;
    const bool named = close + 1 < s.size() &&
                       (IsWord(s[close + 1], "as") ||
                        (s[close + 1].kind == Kind::Word && !IsWord(s[close + 1], "where") &&
                         !IsWord(s[close + 1], "order") && !IsWord(s[close + 1], "group") &&
                         !IsWord(s[close + 1], "limit") && !IsWord(s[close + 1], "union") &&
                         !IsWord(s[close + 1], "join")));
    if (!named) s[close].after += " AS gw_sub" + std::to_string(i);
  }
}

// A query of one table without ORDER BY gives its rows in the order they
// were added, as on the embedded engine.
void OrderByRowIdentity(Tokens& s, const ColumnLister& columns) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (!IsWord(s[i], "select")) continue;
    size_t from = 0, end = s.size(), limit = 0;
    bool plain = true;
    int depth = 0;
    for (size_t j = i + 1; j < s.size(); ++j) {
      const Token& t = s[j];
      if (IsSymbol(t, "(")) {
        if (depth == 0 && j > 0 && !from && IsAggregate(s[j - 1])) plain = false;
        ++depth;
      }
      if (IsSymbol(t, ")") && --depth < 0) {
        end = j;
        break;
      }
      if (depth != 0) continue;
      if (IsSymbol(t, ";")) {
        end = j;
        break;
      }
      if (IsWord(t, "from") && !from) from = j;
      if (IsWord(t, "limit") && !limit) limit = j;
      if (IsWord(t, "order") || IsWord(t, "group") || IsWord(t, "distinct") || IsWord(t, "union") ||
          IsWord(t, "join") || IsWord(t, "having"))
        plain = false;
      // Several tables.
      if (from && IsSymbol(t, ",")) plain = false;
    }
    if (!plain || !from || from + 1 >= end) continue;
    const Token& table = s[from + 1];
    if (table.kind != Kind::Word && table.kind != Kind::Name) continue;
    bool has_rowid = false;
    for (const auto& column : columns(TableName(table)))
      has_rowid = has_rowid || column.first == kPostgresRowid;
    if (!has_rowid) continue;
    if (limit)
      s[limit].before = "ORDER BY " + std::string(kPostgresRowid) + " " + s[limit].before;
    else
      s[end - 1].after += " ORDER BY " + std::string(kPostgresRowid);
  }
}

// Every ORDER BY key in the store's order (texts blind to case and trailing
// blanks), Null first as the embedded engine sorts it; a key that names a
// result column's alias sorts by that column's expression.
void TranslateOrderBy(Tokens& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (!Matches(s, i, kOrderBy)) continue;
    const int group = s[i].group;
    // The aliases of this group's select list.
    std::map<std::string, std::string> aliases;
    size_t select = i;
    while (select-- > 0)
      if (IsWord(s[select], "select") && s[select].group == group) break;
    if (select < i) {
      size_t item = select + 1;
      for (size_t j = select + 1; j < i; ++j) {
        const bool end = (IsSymbol(s[j], ",") && s[j].group == group) ||
                         (IsWord(s[j], "from") && s[j].group == group);
        if (!end) continue;
        if (j >= item + 3 && IsWord(s[j - 2], "as")) {
          std::string expression;
          for (size_t k = item; k < j - 2; ++k) expression += (k > item ? " " : "") + s[k].text;
          aliases[LowerText(s[j - 1].value)] = expression;
        }
        item = j + 1;
        if (IsWord(s[j], "from")) break;
      }
    }
    size_t j = i + 2;
    while (j < s.size()) {
      size_t start = j;
      for (int depth = 0; j < s.size(); ++j) {
        const Token& t = s[j];
        if (IsSymbol(t, "(")) ++depth;
        if (IsSymbol(t, ")") && --depth < 0) break;
        if (depth == 0 && (IsSymbol(t, ",") || IsSymbol(t, ";") || IsWord(t, "limit") ||
                           IsWord(t, "offset") || IsWord(t, "asc") || IsWord(t, "desc")))
          break;
      }
      if (j == start) break;
      size_t last = j - 1;
      if (start == last && (s[start].kind == Kind::Word || s[start].kind == Kind::Name)) {
        auto alias = aliases.find(LowerText(s[start].value));
        if (alias != aliases.end()) s[start].text = alias->second;
      }
      s[start].before = "gw.sortkey(" + s[start].before;
      s[last].after += ")";
      const bool descending = j < s.size() && IsWord(s[j], "desc");
      if (j < s.size() && (IsWord(s[j], "asc") || descending)) last = j++;
      s[last].after += descending ? " NULLS LAST" : " NULLS FIRST";
      if (j < s.size() && IsSymbol(s[j], ",")) {
        ++j;
        continue;
      }
      break;
    }
  }
}

// Texts are kept in byte order: the store's comparison folds them itself.
constexpr const char* kStoreText = "text COLLATE \"C\"";

// CREATE TABLE and ALTER TABLE: the embedded engine's type names in their
// PostgreSQL form, texts without a width (the program cuts them), and a
// new table's row identity.
void TranslateTableDefinition(Tokens& s, bool create) {
  for (size_t i = 0; i < s.size(); ++i) {
    Token& t = s[i];
    if (t.kind != Kind::Word) continue;
    std::string word = LowerText(t.value);
    if (word == "double") {
      t.text = "double precision";
    } else if (word == "currency") {
      t.text = "numeric(19,4)";
    } else if (word == "text" || word == "datetime" || word == "longtext" || word == "memo") {
      t.text = kStoreText;
    } else if (word == "varchar" || word == "char") {
      t.text = kStoreText;
      if (Matches(s, i + 1, kTextWidth)) {
        for (size_t j = i + 1; j <= i + std::size(kTextWidth); ++j) s[j].text.clear();
      }
    } else if (Matches(s, i, kIntegerPrimaryKey)) {
      // The embedded engine numbers such a key itself.
      t.text = "bigint GENERATED BY DEFAULT AS IDENTITY";
    } else if (Matches(s, i, kCollateNocase)) {
      t.text.clear();
      s[i + 1].text.clear();
    }
  }
  if (!create) return;
  // Last, so that an INSERT without a list of columns fills the table's own.
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsSymbol(s[i], "(")) {
      size_t close = s.matching(i);
      if (close < s.size())
        s[close].before = ", " + std::string(kPostgresRowid) +
                          " bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE" + s[close].before;
      return;
    }
  }
}

// CREATE INDEX: each key in the store's order, Null first, as ORDER BY
// and the comparisons ask for it. An index that allows equal keys ends
// with the row identity, the last key of every ORDER BY, so that a seek
// reads its first row from the index without sorting the rows of its key.
void TranslateIndexDefinition(Tokens& s, const ColumnLister& columns) {
  const bool unique = Matches(s, 0, kCreateUniqueIndex);
  for (size_t i = 0; i < s.size(); ++i) {
    if (!IsSymbol(s[i], "(") || s[i].group == 0) continue;
    size_t close = s.matching(i);
    size_t start = i + 1;
    for (size_t j = i + 1; j <= close && j < s.size(); ++j) {
      bool end = j == close || (IsSymbol(s[j], ",") && s[j].group == s[i].group);
      if (!end) continue;
      if (j > start) {
        s[start].before = "gw.sortkey(" + s[start].before;
        s[j - 1].after += ") NULLS FIRST";
      }
      start = j + 1;
    }
    bool has_rowid = false;
    if (!unique && i > 1 && IsWord(s[i - 2], "on"))
      for (const auto& column : columns(TableName(s[i - 1])))
        has_rowid = has_rowid || column.first == kPostgresRowid;
    if (has_rowid && close < s.size())
      s[close].before = ", " + std::string(kPostgresRowid) + " NULLS FIRST" + s[close].before;
    return;
  }
}

}  // namespace

TranslatedSql TranslateToPostgres(std::string_view sql, const ColumnLister& columns) {
  std::vector<Token> tokens = Tokenize(sql);
  TranslatedSql out;
  bool selects_only = true, any = false;
  int statements = 0;
  bool writes = false, returning = false;
  size_t begin = 0;
  while (begin < tokens.size()) {
    size_t end = begin;
    while (end < tokens.size() && !(IsSymbol(tokens[end], ";") && tokens[end].group == 0)) ++end;
    Tokens s(tokens, begin, end);
    if (s.size() > 0) {
      any = true;
      ++statements;
      selects_only = selects_only && IsWord(s[0], "select");
      writes = IsWord(s[0], "insert") || IsWord(s[0], "update") || IsWord(s[0], "delete");
      bool returns_rows = false;
      for (size_t i = 0; i < s.size(); ++i)
        returns_rows = returns_rows || IsWord(s[i], "returning");
      returning = returning || returns_rows;
      TranslateNamesAndParameters(s, out);
      const bool create_table = Matches(s, 0, kCreateTable);
      const bool alter_table = Matches(s, 0, kAlterTable);
      // An index statement names the index and its table after these words.
      const bool create_index =
          s.size() > 2 && (Matches(s, 0, kCreateIndex) || Matches(s, 0, kCreateUniqueIndex));
      if (create_table || alter_table) {
        TranslateTableDefinition(s, create_table);
      } else if (create_index) {
        TranslateIndexDefinition(s, columns);
      } else if (IsWord(s[0], "begin")) {
        // A write transaction waits for the others from its start.
        for (size_t i = 1; i < s.size(); ++i) s[i].text.clear();
      } else {
        ExpandStars(s, columns, out);
        NameSubqueries(s);
        OrderByRowIdentity(s, columns);
        SpellOutRowComparisons(s);
        TranslateOrderBy(s);
        if (s.size() > 2 && Matches(s, 0, kInsertInto)) {
          bool has_rowid = false;
          for (const auto& column : columns(TableName(s[2])))
            has_rowid = has_rowid || column.first == kPostgresRowid;
          if (has_rowid && !returns_rows) {
            s[s.size() - 1].after += " RETURNING " + std::string(kPostgresRowid);
            out.returns_rowid = true;
          }
        }
      }
    }
    begin = end + 1;
  }
  out.reads_only = any && selects_only;
  out.deferrable = statements == 1 && writes && !returning;
  for (const Token& t : tokens) {
    out.sql += t.before;
    out.sql += t.text;
    out.sql += t.after;
  }
  return out;
}

}  // namespace gw::db

// Recordsets over the engine: table-type cursors that walk an index with
// one small prepared query per move, and query snapshots read when they run.
#include "core/db/recordset.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/db/database.h"
#include "core/vb/vb.h"

namespace gw::db {
namespace {

// The name given to a query's row identity when it is added as the first result column, so that an
// outer query can sort by it; that first column is skipped (plan.first = 1) and never shown as a
// field.
constexpr std::string_view kRowidColumn = "gw_rowid";

// Only 'A' to 'Z' change, so bytes of multibyte UTF-8 text pass through untouched.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Field names are ASCII; every field read and write looks one up, so the
// compare is locale-free.
bool SameName(std::string_view a, std::string_view b) {
  // Folding is byte for byte, so names of different length can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// Each embedded double quote is doubled, so a"b becomes "a""b" and the name cannot end the quoting
// early.
std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Text order of the store: blind to ASCII case and trailing blanks.
int CompareText(std::string_view a, std::string_view b) {
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  // After trailing blanks are cut, a shorter text that is a prefix of the longer one sorts first:
  // "AB  " vs "ab" gives 0, "ab" vs "abc" gives -1.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes are read as unsigned, so accented UTF-8 bytes (above 127) sort after every ASCII
    // character instead of before it.
    int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int Sign(double d) {
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Dates count as numbers by their serial, so a date and a number compare by value.
bool NumberLike(const Value& v) {
  return v.isNumber() || v.kind() == Value::Kind::Date;
}

// Callers first check NumberLike; integers are widened to double, dates give their serial.
double NumberOf(const Value& v) {
  if (v.kind() == Value::Kind::Date) return v.date().serial;
  return v.kind() == Value::Kind::Integer ? static_cast<double>(v.integer()) : v.real();
}

bool Holds(int comparison, Condition::Op op) {
  switch (op) {
    case Condition::Op::Equal:
      return comparison == 0;
    case Condition::Op::NotEqual:
      return comparison != 0;
    case Condition::Op::Less:
      return comparison < 0;
    case Condition::Op::LessEqual:
      return comparison <= 0;
    case Condition::Op::Greater:
      return comparison > 0;
    case Condition::Op::GreaterEqual:
      return comparison >= 0;
  }
  // Reached only for an operator value not listed above; such a condition never holds.
  return false;
}

Error NoCurrentRecord() {
  return Error("Nessun record corrente.");
}

// A whole number when `d` is one that fits, else `d` as it is.
Value WholeIfExact(double d) {
  // The bounds keep the cast inside int64_t's range, where it is defined: 3.0 becomes Integer 3,
  // 3.5 and 1e19 stay doubles.
  if (d >= -9.0e18 && d <= 9.0e18 && d == static_cast<double>(static_cast<int64_t>(d)))
    return Value(static_cast<int64_t>(d));
  return Value(d);
}

// Reads a stored value as its column's type: dates come back as dates and
// numbers written as text by other programs as numbers. Reading never
// fails: what does not convert comes back as stored.
Value AsColumnType(FieldType type, bool typed, Value stored) {
  // `typed` is false for result columns with no declared type (expressions); those come back
  // exactly as the engine gave them.
  if (!typed || stored.isNull()) return stored;
  switch (type) {
    case FieldType::Date:
      if (stored.isText()) {
        DateTime d;
        // A text that does not parse as a date falls through and is returned as the stored text.
        if (vb::ParseDate(stored.text(), d)) return Value(d);
      } else if (stored.isNumber()) {
        return Value(DateTime{NumberOf(stored)});
      }
      return stored;
    case FieldType::Integer:
    case FieldType::Long: {
      double d = 0;
      // "12" reads as Integer 12, while "12.5" stays Double 12.5 because it is not whole.
      if (stored.isText() && vb::TryCDbl(stored.text(), d)) return WholeIfExact(d);
      if (stored.kind() == Value::Kind::Double) return WholeIfExact(stored.real());
      return stored;
    }
    case FieldType::Currency:
    case FieldType::Number: {
      double d = 0;
      if (stored.isText() && vb::TryCDbl(stored.text(), d)) return Value(d);
      return stored;
    }
    case FieldType::Text:
    case FieldType::Memo:
      // A number stored in a text column comes back as its text.
      if (stored.isNumber()) return Value(stored.toText());
      return stored;
  }
  return stored;
}

}  // namespace

std::optional<int> CompareValues(const Value& a, const Value& b) {
  // Null against anything gives no order, so matches() treats every condition on a Null, NotEqual
  // included, as false.
  if (a.isNull() || b.isNull()) return std::nullopt;
  if (NumberLike(a) && NumberLike(b)) return Sign(NumberOf(a) - NumberOf(b));
  if (a.isText() && b.isText()) return CompareText(a.text(), b.text());
  const Value& text = a.isText() ? a : b;
  const Value& other = a.isText() ? b : a;
  // The difference below is always other minus text; when the text is `a` the sign is flipped to
  // stay a-versus-b. Example: a = "10", b = 9 gives Sign(9 - 10) = -1, flipped to 1, so a > b.
  int flip = a.isText() ? -1 : 1;
  // A date against a text compares as dates only when the text parses as one; otherwise it falls
  // to the text order below.
  if (other.kind() == Value::Kind::Date) {
    DateTime d;
    if (vb::ParseDate(text.text(), d)) return flip * Sign(other.date().serial - d.serial);
  } else if (vb::IsNumeric(text)) {
    return flip * Sign(NumberOf(other) - vb::CDbl(text));
  }
  // Neither a date nor a numeric text: the other value's text form is compared in the store's text
  // order.
  return flip * CompareText(other.toText(), text.text());
}

// Converts a value for writing into a field; Null passes through for every type. Text is cut to
// the field's width when that is positive, Currency is rounded to four decimals, and Number keeps
// an integer as an integer.
Value CoerceToField(const FieldDef& field, const Value& value) {
  if (value.isNull()) return value;
  switch (field.type) {
    case FieldType::Integer:
      return Value(int64_t(vb::CInt(value)));
    case FieldType::Long:
      return Value(int64_t(vb::CLng(value)));
    case FieldType::Currency:
      return Value(vb::Round(vb::CDbl(value), 4));
    case FieldType::Number:
      if (value.kind() == Value::Kind::Integer) return value;
      return Value(vb::CDbl(value));
    case FieldType::Text: {
      std::string text = value.toText();
      if (field.width > 0 && vb::Len(text) > size_t(field.width))
        text = vb::Left(text, field.width);
      return Value(std::move(text));
    }
    case FieldType::Memo:
      return Value(value.toText());
    case FieldType::Date: {
      if (value.kind() == Value::Kind::Date) return value;
      if (value.isNumber()) return Value(DateTime{NumberOf(value)});
      DateTime d;
      if (vb::ParseDate(value.text(), d)) return Value(d);
      // A value that is neither a date, a number nor a parseable text throws here, so set() fails
      // at the assignment.
      throw vb::RuntimeError("Tipo non corrispondente");
    }
  }
  return value;
}

namespace {

// A Seek key as the key field compares it: a text key whole (a code longer
// than the field must not find the code it starts with), anything else
// converted as the field stores it. Null when the field cannot hold it.
Value SeekKey(const FieldDef& field, const Value& key) {
  if (key.isNull()) return key;
  // The text is not cut to the field's width as CoerceToField would, so a seven-character code
  // cannot match a five-character field.
  if (field.type == FieldType::Text || field.type == FieldType::Memo) return Value(key.toText());
  try {
    return CoerceToField(field, key);
  } catch (const vb::RuntimeError&) {
    // A key the field cannot hold becomes Null, which seek() reports as no match without running a
    // query.
    return Value();
  }
}

// A key as seek() compares it, as text: texts blind to case and trailing
// blanks, numbers by their value. Empty for Null.
std::string AheadKey(const FieldDef& field, const Value& key) {
  // The prefix keeps kinds apart: "Abc  " becomes "tabc", 7 becomes "n7", and a non-numeric text
  // for a numeric field becomes "x" plus the text; dates go through their serial. %.17g gives
  // distinct text for distinct doubles.
  if (key.isNull()) return "";
  if (field.type == FieldType::Text || field.type == FieldType::Memo) {
    std::string text = key.toText();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    for (char& c : text) c = LowerAscii(c);
    return "t" + text;
  }
  double number = 0;
  if (key.isText()) {
    if (!vb::TryCDbl(key.text(), number)) return "x" + key.text();
  } else {
    number = NumberOf(key);
  }
  char text[40];
  std::snprintf(text, sizeof text, "n%.17g", number);
  return text;
}

// The rows a read-ahead query asks for at once.
constexpr int kAheadKeys = 100;

// "WHERE @ = ?1 OR ... ORDER BY @, rowid", the key written as '@'.
const std::string& AheadClause() {
  // Built once, on the first call, as a function-local static.
  static const std::string clause = [] {
    std::string where = " WHERE ";
    for (int i = 1; i <= kAheadKeys; ++i)
      where += (i > 1 ? " OR @ = ?" : "@ = ?") + std::to_string(i);
    return where + " ORDER BY @, rowid";
  }();
  return clause;
}

// On PostgreSQL every key goes in one parameter, a JSON array of the keys
// as the engine reads them, and each is found through the key's index:
// one query for a confirmation's thousand codes.
constexpr size_t kAheadArrayKeys = 1000;

// Each JSON element is cast to the column's engine type before gw.sortkey is applied, so both
// sides of the comparison go through the same function with the same type; Text, Date and Memo
// keys are cast as text.
const char* AheadArrayClause(FieldType type) {
  static const auto clause = [](const char* engine_type) {
    return std::string(
               " WHERE gw.sortkey(@) OPERATOR(pg_catalog.=) ANY (SELECT gw.sortkey(CAST(k AS ") +
           engine_type +
           ")) FROM pg_catalog.json_array_elements_text(CAST(?1 AS json)) AS k) ORDER BY @, "
           "rowid";
  };
  // Static strings built once, so the returned c_str() pointers stay valid for the life of the
  // program.
  static const std::string small = clause("smallint"), whole = clause("integer"),
                           fixed = clause("numeric"), real = clause("double precision"),
                           text = clause("text");
  switch (type) {
    case FieldType::Integer:
      return small.c_str();
    case FieldType::Long:
      return whole.c_str();
    case FieldType::Currency:
      return fixed.c_str();
    case FieldType::Number:
      return real.c_str();
    case FieldType::Text:
    case FieldType::Date:
    case FieldType::Memo:
      break;
  }
  return text.c_str();
}

// A key as the engine takes a parameter, in a JSON string.
void AppendJsonKey(std::string& json, const Value& key) {
  // Dates are written in the storage date text and doubles with 17 significant digits; anything
  // else uses its text form.
  std::string text;
  if (key.kind() == Value::Kind::Date) {
    text = vb::StorageDateText(key.date());
  } else if (key.kind() == Value::Kind::Double) {
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", key.real());
    text = number;
  } else {
    text = key.toText();
  }
  json += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  json += '"';
}

}  // namespace

// Linear scan with the case-blind compare; the first matching column wins and -1 means absent.
int Recordset::columnIndex(std::string_view name) const {
  const std::vector<std::string>& columns = plan_->columns;
  for (size_t i = 0; i < columns.size(); ++i)
    if (SameName(columns[i], name)) return static_cast<int>(i);
  return -1;
}

Value Recordset::field(std::string_view name) const {
  int index = columnIndex(name);
  if (index < 0) throw Error("Elemento non trovato in questo insieme: " + std::string(name));
  return field(index);
}

// at() throws std::out_of_range for an index outside the row.
Value Recordset::field(int index) const {
  requireCurrent();
  return values().at(index);
}

void Recordset::requireTable() const {
  if (!table_) throw Error("Impossibile aggiornare: la query non è aggiornabile.");
}

void Recordset::requireCurrent() const {
  // position() runs first, so a table recordset's put-off first read happens before has_row_ is
  // tested.
  position();
  if (!has_row_) throw NoCurrentRecord();
  if (row_deleted_) throw Error("Il record è stato eliminato.");
}

void Recordset::discardPending() {
  pending_ = Pending::None;
  changes_.clear();
}

void Recordset::addNew() {
  requireTable();
  // The row that was current stays current after the new one is saved.
  position();
  // The change list starts empty; set() fills it before update().
  pending_ = Pending::Add;
  changes_.clear();
}

void Recordset::edit() {
  requireTable();
  // Edit needs a current row because update() binds its rowid_ as the UPDATE's last parameter.
  requireCurrent();
  pending_ = Pending::Edit;
  changes_.clear();
}

void Recordset::set(std::string_view name, const Value& value) {
  if (pending_ == Pending::None) throw Error("Aggiornamento senza AddNew o Edit.");
  // requireTable() in addNew() and edit() is the only path to a pending state, so table_ is
  // non-null here.
  const FieldDef* def = table_->field(name);
  if (!def) throw Error("Elemento non trovato in questo insieme: " + std::string(name));
  Value coerced = CoerceToField(*def, value);
  // Setting a field twice replaces the value in its first place, so changes_ keeps the order of
  // first assignment, which writeStatement() matches on.
  for (auto& change : changes_) {
    if (change.first == def) {
      change.second = std::move(coerced);
      return;
    }
  }
  changes_.emplace_back(def, std::move(coerced));
}

Statement& Recordset::writeStatement(bool added) {
  // A prepared statement is reused only for the same kind of write and the same fields in the same
  // order; the same fields set in another order prepare another statement.
  for (Write& write : writes_) {
    if (write.added != added || write.fields.size() != changes_.size()) continue;
    size_t i = 0;
    while (i < changes_.size() && write.fields[i] == changes_[i].first) ++i;
    if (i == changes_.size()) return *write.statement;
  }
  std::string sql;
  if (added) {
    std::string names, marks;
    for (const auto& change : changes_) {
      if (!names.empty()) {
        names += ',';
        marks += ',';
      }
      names += Quoted(change.first->name);
      marks += '?';
    }
    sql = "INSERT INTO ";
    sql += Quoted(table_name_);
    // AddNew with no field set inserts a row of column defaults.
    if (changes_.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      sql += " (";
      sql += names;
      sql += ") VALUES (";
      sql += marks;
      sql += ')';
    }
  } else {
    sql = "UPDATE ";
    sql += Quoted(table_name_);
    sql += " SET ";
    for (size_t i = 0; i < changes_.size(); ++i) {
      if (i > 0) sql += ',';
      sql += Quoted(changes_[i].first->name);
      sql += "=?";
    }
    sql += " WHERE rowid=?";
  }
  // Prepared before the cache entry is added, so a prepare that throws leaves writes_ unchanged.
  auto statement = db_.connection().prepare(sql);
  Write& write = writes_.emplace_back();
  write.added = added;
  for (const auto& change : changes_) write.fields.push_back(change.first);
  write.statement = std::move(statement);
  return *write.statement;
}

void Recordset::update() {
  if (pending_ == Pending::None) throw Error("Aggiornamento senza AddNew o Edit.");
  const bool added = pending_ == Pending::Add;
  // An Edit that set nothing runs no statement and counts no write.
  if (!added && changes_.empty()) {
    discardPending();
    return;
  }
  Statement& statement = writeStatement(added);
  int index = 1;
  for (const auto& change : changes_) statement.bind(index++, change.second);
  // After the loop index is changes_.size() + 1, the rowid parameter that closes the UPDATE.
  if (!added) statement.bind(index, Value(rowid_));
  // A failed step has reset the statement already; the next write binds
  // every parameter again.
  statement.step();
  statement.reset();
  // The table's write count goes up by one per saved row; read-ahead rows are trusted only while
  // that count is the one they were read or updated at.
  ++db_.writes(table_);
  // rowSaved() runs before discardPending() because it reads the change list.
  rowSaved(added);
  discardPending();
}

void Recordset::applyChanges(std::vector<Value>& values) const {
  // Pending values go into the columns that map to table fields; expression columns (null field)
  // keep their values, and a field shown in two columns updates both.
  const std::vector<const FieldDef*>& fields = plan_->fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i]) continue;
    for (const auto& change : changes_)
      if (change.first == fields[i]) values[i] = change.second;
  }
}

void Recordset::remove() {
  requireTable();
  requireCurrent();
  // Changes pending from AddNew or Edit are dropped without being written.
  discardPending();
  if (!delete_)
    delete_ = db_.connection().prepare("DELETE FROM " + Quoted(table_name_) + " WHERE rowid=?");
  delete_->bind(1, Value(rowid_));
  delete_->step();
  delete_->reset();
  ++db_.writes(table_);
  // The deleted row stays current, but reading a field throws until the recordset moves.
  row_deleted_ = true;
  rowRemoved();
}

template <typename Key>
void Recordset::usePlan(const Key& key, const std::function<RecordsetPlan()>& make) {
  // Plans are cached in the database by key (the table for table recordsets, the SQL text for
  // queries); `make` runs only when the key has no plan yet, so anything it does happens once per
  // key.
  std::shared_ptr<const RecordsetPlan>& kept = db_.plan(key);
  if (!kept) kept = std::make_shared<const RecordsetPlan>(make());
  plan_ = kept;
  table_ = plan_->table;
}

void Recordset::ReadColumns(const Statement& statement, RecordsetPlan& plan) {
  // The first plan.first columns are the row identity and are skipped; column i of the plan is
  // statement column plan.first + i.
  for (int i = plan.first; i < statement.columnCount(); ++i) {
    plan.columns.push_back(statement.columnName(i));
    std::string declared = statement.columnDeclType(i);
    // A column with no declared type is treated as Memo and marked untyped, so AsColumnType
    // returns its values as stored.
    plan.typed.push_back(!declared.empty());
    plan.types.push_back(declared.empty() ? FieldType::Memo : TypeFromDeclared(declared));
    plan.fields.push_back(plan.table ? plan.table->field(plan.columns.back()) : nullptr);
  }
}

void Recordset::readValues(const Statement& statement, int first,
                           std::vector<Value>& values) const {
  const RecordsetPlan& plan = *plan_;
  values.resize(plan.columns.size());
  for (size_t i = 0; i < plan.columns.size(); ++i)
    values[i] =
        AsColumnType(plan.types[i], plan.typed[i], statement.column(first + static_cast<int>(i)));
}

// --- Table recordsets ---------------------------------------------------

TableRecordset::TableRecordset(Database& db, const TableDef& table) : Recordset(db, &table) {
  // The plan's SQL puts rowid first and every table column after it; LIMIT 0 prepares a statement
  // only to learn the columns, and no row is read here.
  table_name_ = std::string(table.name);
  usePlan(&table, [&] {
    RecordsetPlan plan;
    plan.sql = "SELECT rowid, * FROM " + Quoted(table_name_);
    plan.first = 1;
    plan.table = &table;
    ReadColumns(*db_.connection().prepare(plan.sql + " LIMIT 0"), plan);
    return plan;
  });
}

// The first-row read is put off until the row is needed: a const caller
// (eof, field) may be the first to need it, so the read goes through a
// non-const view of this recordset, which is never itself const.
void TableRecordset::position() const {
  // The put-off first row is the lowest rowid, whatever index is set later.
  if (!first_row_pending_) return;
  auto* self = const_cast<TableRecordset*>(this);
  self->fetch(*self->statement(self->opening_, " ORDER BY rowid LIMIT 1"), {});
}

void TableRecordset::setIndex(std::string_view name) {
  const IndexDef* index = table_->index(name);
  if (!index) throw Error("'" + std::string(name) + "' non è un indice di questa tabella.");
  // The key field must be both a field of the table and a column of the plan, so moves can read
  // its value at key_column_.
  const FieldDef* field = table_->field(index->field);
  int column = columnIndex(index->field);
  if (!field || column < 0)
    throw Error("Il campo chiave '" + std::string(index->field) + "' non è nella tabella.");
  discardPending();
  key_field_ = field;
  key_column_ = column;
  key_ = Quoted(field->name);
  // The current row stays current; its key value is taken from the row already read, or Null when
  // none is.
  key_stored_ = has_row_ && !first_row_pending_ ? row_[column] : Value();
  // Every prepared cursor embeds the old key in its SQL, so all are dropped with the rows read
  // ahead.
  cursor_ = Cursor{};
  ahead_.clear();
  ahead_statement_.reset();
}

std::shared_ptr<Statement>& TableRecordset::statement(std::shared_ptr<Statement>& slot,
                                                      const char* where) {
  // The slot is prepared once and reused. Its SQL comes from the database's cache for this table,
  // clause and key field, built on first use by replacing each '@' with the quoted key: key Code
  // and " WHERE @ = ?1 ..." give SELECT rowid, * FROM "T" WHERE "Code" = ?1 ....
  if (!slot) {
    std::string& sql = db_.tableStatement(table_, where, key_field_);
    if (sql.empty()) {
      sql = plan_->sql;
      for (const char* p = where; *p; ++p) {
        if (*p == '@')
          sql += key_;
        else
          sql += *p;
      }
    }
    slot = db_.connection().prepare(sql);
  }
  return slot;
}

bool TableRecordset::fetch(Statement& statement, std::initializer_list<Value> params) {
  first_row_pending_ = false;
  int index = 1;
  // Parameters are bound in order from ?1.
  for (const Value& param : params) statement.bind(index++, param);
  // With no row, has_row_ turns false while rowid_ and row_ keep the last row's values.
  has_row_ = statement.step();
  row_deleted_ = false;
  if (has_row_) {
    rowid_ = statement.column(0).integer();
    readValues(statement, 1, row_);
    // The key is kept as stored, not as AsColumnType converts it, so the next moveNext() compares
    // against exactly what the index holds.
    if (key_column_ >= 0) key_stored_ = statement.column(1 + key_column_);
  }
  statement.reset();
  return has_row_;
}

void TableRecordset::seek(const Value& key) {
  if (!key_field_) throw Error("Nessun indice impostato per Seek.");
  discardPending();
  Value typed = SeekKey(*key_field_, key);
  // A key the field cannot hold finds nothing, and no query runs.
  if (typed.isNull()) {
    no_match_ = true;
    has_row_ = false;
    first_row_pending_ = false;
    return;
  }
  if (aheadHolds()) {
    auto ahead = ahead_.find(AheadKey(*key_field_, typed));
    if (ahead != ahead_.end()) {
      first_row_pending_ = false;
      row_deleted_ = false;
      // An entry with no row is a key already known to have no match, answered without a query.
      has_row_ = ahead->second.has_value();
      no_match_ = !has_row_;
      if (has_row_) {
        rowid_ = ahead->second->rowid;
        row_ = ahead->second->values;
        key_stored_ = ahead->second->key_stored;
      }
      return;
    }
  }
  // One query finds the first row of the key in (key, rowid) order.
  no_match_ = !fetch(*statement(cursor_.seek, " WHERE @ = ?1 ORDER BY @, rowid LIMIT 1"), {typed});
}

bool TableRecordset::aheadHolds() {
  // Rows read ahead hold only inside a transaction and while the table's write count is the one
  // they were read at; otherwise they are dropped.
  if (ahead_.empty()) return false;
  if (db_.connection().inTransaction() && db_.writes(table_) == ahead_writes_) return true;
  ahead_.clear();
  return false;
}

void TableRecordset::readAhead(const std::vector<Value>& keys) {
  if (!key_field_) throw Error("Nessun indice impostato per Seek.");
  // Outside a transaction nothing is read ahead, and seek() queries each key.
  if (!db_.connection().inTransaction()) return;
  // When the kept rows no longer hold, a fresh set starts counting from the present write count.
  if (!aheadHolds()) ahead_writes_ = db_.writes(table_);
  std::vector<Value> wanted;
  for (const Value& key : keys) {
    Value typed = SeekKey(*key_field_, key);
    // A text with a NUL is left to seek(): the engine's parameters end there.
    if (typed.isNull() || (typed.isText() && typed.text().find('\0') != std::string::npos))
      continue;
    std::string text = AheadKey(*key_field_, typed);
    if (ahead_.count(text)) continue;
    // Each new key is first entered as a miss; keepAheadRows() fills in the keys that have rows.
    // Duplicate keys and keys already kept are skipped.
    ahead_.emplace(std::move(text), std::nullopt);
    wanted.push_back(std::move(typed));
  }
  if (wanted.empty()) return;
  if (db_.connection().dialect() == Dialect::Postgres) {
    Statement& query = *statement(ahead_statement_, AheadArrayClause(key_field_->type));
    // At most 1000 keys per JSON parameter: 2500 keys run three queries of 1000, 1000 and 500.
    for (size_t start = 0; start < wanted.size(); start += kAheadArrayKeys) {
      std::string json = "[";
      for (size_t i = start; i < std::min(start + kAheadArrayKeys, wanted.size()); ++i) {
        if (i > start) json += ',';
        AppendJsonKey(json, wanted[i]);
      }
      query.bind(1, Value(json + "]"));
      keepAheadRows(query);
    }
    return;
  }
  Statement& query = *statement(ahead_statement_, AheadClause().c_str());
  for (size_t start = 0; start < wanted.size(); start += kAheadKeys) {
    for (int i = 0; i < kAheadKeys; ++i)
      query.bind(i + 1, wanted[std::min(start + i, wanted.size() - 1)]);
    keepAheadRows(query);
  }
}

void TableRecordset::keepAheadRows(Statement& query) {
  while (query.step()) {
    AheadRow row;
    row.rowid = query.column(0).integer();
    readValues(query, 1, row.values);
    row.key_stored = query.column(1 + key_column_);
    // The first row of a key in the index's order is the one seek() finds.
    std::optional<AheadRow>& kept = ahead_[AheadKey(*key_field_, row.key_stored)];
    // Rows come in (key, rowid) order, so only the first row of each key is kept.
    if (!kept) kept = std::move(row);
  }
  query.reset();
}

void TableRecordset::moveFirst() {
  discardPending();
  // Without an index rows go in rowid order; with one, by key and then rowid.
  if (key_.empty())
    fetch(*statement(cursor_.first, " ORDER BY rowid LIMIT 1"), {});
  else
    fetch(*statement(cursor_.first, " ORDER BY @, rowid LIMIT 1"), {});
}

void TableRecordset::moveLast() {
  discardPending();
  if (key_.empty())
    fetch(*statement(cursor_.last, " ORDER BY rowid DESC LIMIT 1"), {});
  else
    fetch(*statement(cursor_.last, " ORDER BY @ DESC, rowid DESC LIMIT 1"), {});
}

void TableRecordset::moveNext() {
  position();
  if (!has_row_) throw NoCurrentRecord();
  discardPending();
  if (key_.empty()) {
    // Past the last row fetch() finds nothing and the recordset is at its end.
    fetch(*statement(cursor_.next, " WHERE rowid > ?1 ORDER BY rowid LIMIT 1"), {Value(rowid_)});
    return;
  }
  // Null keys come first in the index, in the order they were added.
  if (key_stored_.isNull()) {
    if (fetch(
            *statement(cursor_.next_null, " WHERE @ IS NULL AND rowid > ?1 ORDER BY rowid LIMIT 1"),
            {Value(rowid_)}))
      return;
    fetch(*statement(cursor_.first_not_null, " WHERE @ IS NOT NULL ORDER BY @, rowid LIMIT 1"), {});
    return;
  }
  // The row-value comparison gives the next row in index order: a greater key, or the same key
  // with a greater rowid.
  fetch(*statement(cursor_.next, " WHERE (@, rowid) > (?1, ?2) ORDER BY @, rowid LIMIT 1"),
        {key_stored_, Value(rowid_)});
}

// An added row is not the current one: only an edit changes what is read.
// Rows read ahead take this recordset's own writes.
void TableRecordset::rowSaved(bool added) {
  // The kept rows can be updated only if this save is the one write since they were read; either
  // way the count is brought up to date.
  const bool ahead = !ahead_.empty() && db_.writes(table_) == ahead_writes_ + 1;
  ahead_writes_ = db_.writes(table_);
  const Value* new_key = nullptr;
  for (const auto& change : changes())
    if (change.first == key_field_) new_key = &change.second;
  if (added) {
    // A key that had no row has one now.
    if (ahead && new_key) {
      auto entry = ahead_.find(AheadKey(*key_field_, *new_key));
      // A key remembered as a miss now has a row, so its entry goes and the next seek() queries;
      // an entry that holds a row is kept.
      if (entry != ahead_.end() && !entry->second) ahead_.erase(entry);
    }
    // Writes from elsewhere came in between, so nothing kept can be trusted.
    if (!ahead) ahead_.clear();
    return;
  }
  // An edited row is brought up to date in memory rather than read again.
  applyChanges(row_);
  if (key_column_ >= 0) key_stored_ = row_[key_column_];
  // A changed key moves the row between keys, so every kept row is dropped.
  if (!ahead || new_key) {
    ahead_.clear();
    return;
  }
  auto entry = ahead_.find(AheadKey(*key_field_, key_stored_));
  // Only the kept row of this key that is this very row takes the edit.
  if (entry != ahead_.end() && entry->second && entry->second->rowid == rowid_)
    entry->second->values = row_;
}

// The first row of its key deleted: which row follows is the engine's to say.
void TableRecordset::rowRemoved() {
  if (ahead_.empty()) return;
  // Another write came in between: nothing kept can be trusted.
  if (db_.writes(table_) != ahead_writes_ + 1) {
    ahead_.clear();
    return;
  }
  ahead_writes_ = db_.writes(table_);
  auto entry = ahead_.find(AheadKey(*key_field_, key_stored_));
  // Dropping the entry makes the next seek() of this key ask the engine for the row that now comes
  // first.
  if (entry != ahead_.end() && entry->second && entry->second->rowid == rowid_) ahead_.erase(entry);
}

// --- Query recordsets ---------------------------------------------------

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // std::tolower follows the C locale, unlike LowerAscii.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool HasWord(const std::string& lower_sql, std::string_view word) {
  size_t at = 0;
  // Only whole words count: "counter" does not match "count". Words inside literals and names are
  // found too.
  while ((at = lower_sql.find(word, at)) != std::string::npos) {
    bool left = at == 0 || !IsWordChar(lower_sql[at - 1]);
    size_t end = at + word.size();
    bool right = end >= lower_sql.size() || !IsWordChar(lower_sql[end]);
    if (left && right) return true;
    at = end;
  }
  return false;
}

// The one table a plain query reads, or "" when it reads several or
// aggregates (such rows cannot be written back).
std::string SingleTable(const std::string& sql) {
  std::string lower = Lower(sql);
  // Any of these words anywhere makes the query unwritable.
  for (std::string_view word : {"join", "group", "union", "distinct", "count", "sum"})
    if (HasWord(lower, word)) return "";
  size_t from = std::string::npos, at = 0;
  while ((at = lower.find("from", at)) != std::string::npos) {
    // "from" counts only with whitespace on both sides; a second such "from", as in a subquery,
    // disqualifies the query.
    bool left = at > 0 && std::isspace(static_cast<unsigned char>(lower[at - 1]));
    bool right = at + 4 < lower.size() && std::isspace(static_cast<unsigned char>(lower[at + 4]));
    if (left && right) {
      if (from != std::string::npos) return "";
      from = at + 4;
    }
    at += 4;
  }
  if (from == std::string::npos) return "";
  while (from < sql.size() && std::isspace(static_cast<unsigned char>(sql[from]))) ++from;
  if (from >= sql.size()) return "";
  char open = sql[from];
  // A bracketed or quoted name is returned without its delimiters: "FROM [Clienti] WHERE" gives
  // Clienti.
  if (open == '[' || open == '"') {
    size_t close = sql.find(open == '[' ? ']' : '"', from + 1);
    if (close == std::string::npos) return "";
    return sql.substr(from + 1, close - from - 1);
  }
  size_t end = from;
  // A bare name ends at whitespace, a comma, a semicolon or ')'.
  while (end < sql.size() && !std::isspace(static_cast<unsigned char>(sql[end])) &&
         sql[end] != ',' && sql[end] != ';' && sql[end] != ')')
    ++end;
  return sql.substr(from, end - from);
}

// The query without blanks and semicolons around it.
std::string Trimmed(const std::string& sql) {
  size_t begin = 0, end = sql.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(sql[begin]))) ++begin;
  // Trailing semicolons go with trailing blanks, so text can be appended after the query.
  while (end > begin &&
         (std::isspace(static_cast<unsigned char>(sql[end - 1])) || sql[end - 1] == ';'))
    --end;
  return sql.substr(begin, end - begin);
}

// Where the words of a query's own level are, its subqueries, literals and
// quoted names passed over.
struct QueryShape {
  size_t order_by = std::string::npos;   // "ORDER BY"
  size_t order_end = std::string::npos;  // the end of its keys: LIMIT, OFFSET or the end
  size_t limit = std::string::npos;
  size_t from = std::string::npos;
};

// Quoted spans are jumped over whole (an unclosed one runs to the end), and parentheses raise the
// depth, so only words of the outer query are recorded: its first FROM, its last ORDER BY and its
// first LIMIT or OFFSET.
QueryShape ShapeOf(const std::string& sql) {
  QueryShape shape;
  const std::string lower = Lower(sql);
  int depth = 0;
  size_t i = 0;
  auto word_at = [&](size_t at, std::string_view word) {
    return lower.compare(at, word.size(), word) == 0 && (at == 0 || !IsWordChar(lower[at - 1])) &&
           (at + word.size() >= lower.size() || !IsWordChar(lower[at + word.size()]));
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      size_t end = sql.find(close, i + 1);
      i = end == std::string::npos ? sql.size() : end + 1;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth == 0 && IsWordChar(c) && (i == 0 || !IsWordChar(sql[i - 1]))) {
      if (word_at(i, "from") && shape.from == std::string::npos) shape.from = i;
      if (word_at(i, "order")) {
        // Five characters past "order", blanks skipped, must come the word "by".
        size_t by = i + 5;
        while (by < sql.size() && std::isspace(static_cast<unsigned char>(sql[by]))) ++by;
        if (word_at(by, "by")) shape.order_by = i;
      }
      if ((word_at(i, "limit") || word_at(i, "offset")) && shape.limit == std::string::npos)
        shape.limit = i;
    }
    ++i;
  }
  if (shape.order_by != std::string::npos)
    shape.order_end =
        shape.limit != std::string::npos && shape.limit > shape.order_by ? shape.limit : sql.size();
  return shape;
}

// The row identity as the query's last sort key, so that rows whose keys
// compare equal keep the order they were added, as the files keep them.
// `identity` is the identity's name in the query's own rows.
std::string WithIdentityLast(const std::string& sql, std::string_view identity) {
  const QueryShape shape = ShapeOf(sql);
  if (shape.order_by != std::string::npos) {
    size_t end = shape.order_end;
    while (end > shape.order_by && std::isspace(static_cast<unsigned char>(sql[end - 1]))) --end;
    return sql.substr(0, end) + ", " + std::string(identity) + " " + sql.substr(end);
  }
  if (shape.limit != std::string::npos)
    return sql.substr(0, shape.limit) + "ORDER BY " + std::string(identity) + " " +
           sql.substr(shape.limit);
  return sql + " ORDER BY " + std::string(identity);
}

// A query of every column of a subquery that reads one table, "SELECT *
// FROM (SELECT ... FROM table ...) ...": the subquery's rows get their row
// identity as a first column, which the recordset does not show, so that
// the query can sort by it. Empty when the query is not of that form.
std::string WithSubqueryIdentity(const std::string& sql) {
  const std::string lower = Lower(sql);
  for (std::string_view word : {"join", "group", "union", "distinct", "count", "sum"})
    if (HasWord(lower, word)) return "";
  const QueryShape shape = ShapeOf(sql);
  if (shape.from == std::string::npos) return "";
  // Callers pass only texts that begin with "select", so the column list starts at 6; it must be
  // '*' alone.
  size_t at = 6;
  while (at < shape.from && std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
  if (sql[at] != '*') return "";
  size_t open = shape.from + 4;
  while (open < sql.size() && std::isspace(static_cast<unsigned char>(sql[open]))) ++open;
  if (open >= sql.size() || sql[open] != '(') return "";
  size_t select = open + 1;
  while (select < sql.size() && std::isspace(static_cast<unsigned char>(sql[select]))) ++select;
  if (lower.compare(select, 6, "select") != 0 || select + 6 >= sql.size() ||
      !std::isspace(static_cast<unsigned char>(sql[select + 6])))
    return "";
  // The subquery reads one table of the store.
  int depth = 0;
  size_t close = open;
  // Finds the parenthesis that closes the subquery, counting nested ones.
  for (; close < sql.size(); ++close) {
    if (sql[close] == '(') ++depth;
    if (sql[close] == ')' && --depth == 0) break;
  }
  if (close >= sql.size()) return "";
  const std::string inner = sql.substr(select, close - select);
  const std::string table = SingleTable(inner);
  if (table.empty() || !FindTable(table)) return "";
  // "SELECT * FROM (SELECT a FROM t) AS s" becomes "SELECT * FROM (SELECT rowid AS gw_rowid, a
  // FROM t) AS s", and WithIdentityLast then appends " ORDER BY gw_rowid".
  std::string rewritten = sql.substr(0, select + 6) + " rowid AS " + std::string(kRowidColumn) +
                          "," + sql.substr(select + 6);
  return WithIdentityLast(rewritten, kRowidColumn);
}

}  // namespace

QueryRecordset::QueryRecordset(Database& db, const std::string& sql,
                               const std::vector<Value>& params)
    : Recordset(db, nullptr) {
  std::shared_ptr<Statement> statement;
  usePlan(sql, [&] {
    RecordsetPlan plan;
    plan.sql = Trimmed(sql);
    std::string lower = Lower(plan.sql);
    std::string table = SingleTable(plan.sql);
    const TableDef* def = table.empty() ? nullptr : FindTable(table);
    // A SELECT needs whitespace after the keyword; anything else runs as written, without row
    // identities.
    const bool select = lower.compare(0, 6, "select") == 0 && plan.sql.size() > 6 &&
                        std::isspace(static_cast<unsigned char>(plan.sql[6]));
    // "SELECT * FROM Clienti ORDER BY Nome" becomes "SELECT rowid AS gw_rowid, * FROM Clienti
    // ORDER BY Nome, rowid"; plan.table makes its rows writable.
    if (def && select) {
      // Rows come in the order they were added, also where the query's
      // sort keys compare equal.
      plan.sql = WithIdentityLast(
          "SELECT rowid AS " + std::string(kRowidColumn) + "," + plan.sql.substr(6), "rowid");
      plan.first = 1;
      plan.table = def;
    } else if (std::string shown = select ? WithSubqueryIdentity(plan.sql) : ""; !shown.empty()) {
      plan.sql = std::move(shown);
      // Rows of the subquery form get identities for order only; plan.table stays null, so writes
      // fail in requireTable().
      plan.first = 1;
    }
    // The statement prepared to read columns is also used for the first run; with a plan already
    // cached, one is prepared below.
    statement = db_.connection().prepare(plan.sql);
    ReadColumns(*statement, plan);
    return plan;
  });
  if (table_) table_name_ = std::string(table_->name);
  if (!statement) statement = db_.connection().prepare(plan_->sql);
  // Parameters bind in order from 1.
  for (size_t i = 0; i < params.size(); ++i) statement->bind(int(i) + 1, params[i]);
  const int first = plan_->first;
  // Every row is read now: the recordset is a snapshot that later writes by others do not change.
  while (statement->step()) {
    Row& row = rows_.emplace_back();
    // Queries without an identity column give rowid 0 to each row.
    row.rowid = first ? statement->column(0).integer() : 0;
    readValues(*statement, first, row.values);
  }
  statement->reset();
  // The first row, or the end when the query returned none.
  select(0);
}

void QueryRecordset::select(size_t index) {
  position_ = index;
  // An index equal to rows_.size() is the end: no current row.
  has_row_ = index < rows_.size();
  if (has_row_) {
    rowid_ = rows_[index].rowid;
    row_deleted_ = rows_[index].deleted;
  } else {
    row_deleted_ = false;
  }
}

void QueryRecordset::moveFirst() {
  discardPending();
  size_t i = 0;
  while (i < rows_.size() && rows_[i].deleted) ++i;
  select(i);
}

void QueryRecordset::moveLast() {
  discardPending();
  size_t i = rows_.size();
  while (i > 0 && rows_[i - 1].deleted) --i;
  // Rows [live, deleted] give i = 1 and select row 0; with every row deleted i reaches 0 and the
  // end is selected.
  select(i == 0 ? rows_.size() : i - 1);
}

void QueryRecordset::moveNext() {
  if (!has_row_) throw NoCurrentRecord();
  discardPending();
  size_t i = position_ + 1;
  while (i < rows_.size() && rows_[i].deleted) ++i;
  select(i);
}

bool QueryRecordset::matches(const Row& row, const Criteria& criteria) const {
  // Conditions are joined by AND; a deleted row never matches.
  if (row.deleted) return false;
  for (const Condition& condition : criteria) {
    int index = columnIndex(condition.field);
    // An unknown field throws only when a row is tested, so an empty snapshot never throws.
    if (index < 0) throw Error("Elemento non trovato in questo insieme: " + condition.field);
    auto comparison = CompareValues(row.values[index], condition.value);
    if (!comparison || !Holds(*comparison, condition.op)) return false;
  }
  return true;
}

void QueryRecordset::find(size_t from, const Criteria& criteria) {
  for (size_t i = from; i < rows_.size(); ++i) {
    if (matches(rows_[i], criteria)) {
      // Pending changes and the position are dropped only on a match; a failed find sets no_match_
      // and leaves both as they were.
      discardPending();
      no_match_ = false;
      select(i);
      return;
    }
  }
  no_match_ = true;
}

void QueryRecordset::findFirst(const Criteria& criteria) {
  find(0, criteria);
}

void QueryRecordset::findNext(const Criteria& criteria) {
  // With no current row the search starts past the end and finds nothing.
  find(has_row_ ? position_ + 1 : rows_.size(), criteria);
}

void QueryRecordset::rowSaved(bool added) {
  if (added) {
    // The added row goes at the end of the snapshot with the identity the engine gave it; columns
    // not set hold Null, not the table's defaults, and the position does not move.
    Row row{db_.connection().lastInsertRowid(), std::vector<Value>(plan_->columns.size()), false};
    applyChanges(row.values);
    rows_.push_back(std::move(row));
  } else {
    applyChanges(rows_[position_].values);
  }
}

void QueryRecordset::rowRemoved() {
  // The row stays in place, marked, so the positions of the other rows do not change.
  rows_[position_].deleted = true;
}

}  // namespace gw::db

// The table generator: reads one description per table (tables/<table>.json) and
// the schema order (tables/schema.json), and writes the row, companion and table
// classes of each table and the accessors of the database. Run by the build.
//
//   table_generator <schema.json> <folder of descriptions> <output folder>
//
// What is the same for every table lives in the runtime (core/database); the
// generated code holds only what differs per column.
#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// strftime gives the Unix seconds as text, hence the cast. The outer parentheses are part of the
// value because SQLite accepts an expression as a column default only inside them.
constexpr const char* kCurrentTime = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";
// Used twice: as the subfolder below the output argument and as the prefix of the generated
// #include lines. The build's include path must therefore contain the output argument itself.
constexpr const char* kOutputFolder = "core/database/generated";

// One column as readTable() has checked it. The writers below rely on those checks and do not
// repeat them.
struct Column {
  std::string name;   // SQL
  std::string field;  // lowerCamelCase
  std::string type;   // integer, real, text, boolean, datetime
  bool nullable = false;
  // Finished SQL, quotes included; empty means the column has no default. A default of empty text
  // is the two characters '' and so still counts as one.
  std::string defaultSql;
  std::string constraint;
  // 0 means no limit was given; a positive value is accepted for text columns only.
  int maxLength = 0;
  bool autoIncrement = false;
  // Derived in readTable(), not read from the description. It decides which columns become
  // parameters of the companion's insert().
  bool required = false;
};

// One table description. The order of `columns` fixes the field positions used throughout the
// generated code, so the writers walk this one vector instead of keeping orders of their own.
struct Table {
  std::string name;
  // Taken from the description as it stands, while the table and companion class names are derived
  // from `pascal`.
  std::string rowClass;
  std::string pascal;  // SQL name in UpperCamelCase
  std::string accessor;
  std::vector<Column> columns;
  // Positions in `columns`, not names; one inner list per key.
  std::vector<std::vector<int>> uniqueKeys;
  // Field names in lowerCamelCase, unlike the unique keys, which the description gives by SQL
  // name.
  std::vector<std::string> copyWith;
  std::string source;

  std::string tableClass() const { return pascal + "Table"; }
  std::string companionClass() const { return pascal + "Companion"; }
  std::string fileStem() const { return name + "_table"; }
};

// Being [[noreturn]], it may end a function or lambda that has a result without a return statement
// after it, as in columnOfField().
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// An underscore is dropped and raises the next letter: "bill_items" gives "billItems", or
// "BillItems" with upperFirst. Other letters keep their case.
std::string camel(const std::string& snake, bool upperFirst) {
  std::string result;
  bool upper = upperFirst;
  for (char c : snake) {
    if (c == '_') {
      upper = true;
      continue;
    }
    result += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return result;
}

// Shortest digits that read back the same, with ".0" on whole numbers (0.0, 12.5).
std::string realLiteral(double value) {
  std::array<char, 64> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  std::string text(buffer.data(), result.ptr);
  // The fixed format writes no exponent, so text without a dot is a whole number: 5 is written as
  // "5" and becomes "5.0", which SQL and a reader both take as a real.
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// Turns the JSON default into SQL text and insists that its JSON type fits the column type, so a
// quoted number for an integer column stops the run instead of reaching the schema.
std::string defaultSql(const Column& column, const json& value) {
  if (column.type == "datetime") {
    if (value != "now") fail(column.name + ": a date-time default can only be \"now\"");
    return kCurrentTime;
  }
  if (column.type == "boolean") {
    if (!value.is_boolean()) fail(column.name + ": a boolean default is true or false");
    return value.get<bool>() ? "1" : "0";
  }
  if (column.type == "integer") {
    if (!value.is_number_integer()) fail(column.name + ": an integer default is a whole number");
    return std::to_string(value.get<long long>());
  }
  if (column.type == "real") {
    if (!value.is_number()) fail(column.name + ": a real default is a number");
    return realLiteral(value.get<double>());
  }
  // Text is the one type left, because readTable() refuses unknown types before it calls this.
  if (!value.is_string()) fail(column.name + ": a text default is a string");
  std::string quoted = "'";
  // SQL escapes a quote inside a string by doubling it: it's becomes 'it''s'.
  for (char c : value.get<std::string>()) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Reads and checks one description. The first mistake throws, and so does a missing "table",
// "row", "columns", "name" or "type", since at() does not supply a default.
Table readTable(const fs::path& file) {
  std::ifstream in(file);
  if (!in) fail("cannot read " + file.string());
  const json description = json::parse(in);
  Table table;
  table.source = file.filename().string();
  table.name = description.at("table").get<std::string>();
  // The schema lists tables by name and main() builds the file name from it, so this check ties
  // the name inside the file to the one in the schema.
  if (table.name + ".json" != table.source) fail(table.source + ": the file is named after its table");
  table.rowClass = description.at("row").get<std::string>();
  table.pascal = camel(table.name, true);
  table.accessor = camel(table.name, false);
  for (const json& entry : description.at("columns")) {
    Column column;
    column.name = entry.at("name").get<std::string>();
    column.field = camel(column.name, false);
    column.type = entry.at("type").get<std::string>();
    static const std::set<std::string> kTypes{"integer", "real", "text", "boolean", "datetime"};
    // Must come before defaultSql(), valueType() and the like, which treat whatever type they do
    // not test for as their last case.
    if (!kTypes.count(column.type)) fail(table.name + "." + column.name + ": unknown type " + column.type);
    column.nullable = entry.value("nullable", false);
    // A default of false, 0 or "" is still a default, so the test is for the key being there and
    // not for its value.
    if (entry.contains("default")) column.defaultSql = defaultSql(column, entry.at("default"));
    column.constraint = entry.value("constraint", std::string());
    if (column.type == "boolean") {
      // The constraint field holds a single text, and for a boolean it is filled just below; one
      // from the description would be overwritten without notice.
      if (!column.constraint.empty()) fail(table.name + "." + column.name + ": a boolean has its own check");
      column.constraint = "CHECK (\"" + column.name + "\" IN (0, 1))";
    }
    column.maxLength = entry.value("maxLength", 0);
    if (column.maxLength > 0 && column.type != "text") fail(column.name + ": only texts have a length");
    // Read out of the constraint text, so the description has no separate flag to keep in step.
    // The search is case-sensitive.
    column.autoIncrement = column.constraint.find("AUTOINCREMENT") != std::string::npos;
    // A caller must supply a value only when nothing else can: NULL is not allowed and there is no
    // default. The id is exempt whatever its description says.
    column.required = !column.nullable && column.defaultSql.empty() && column.name != "id";
    table.columns.push_back(column);
  }
  // The empty test comes first because front() on an empty vector is undefined.
  if (table.columns.empty() || table.columns.front().name != "id" || table.columns.front().type != "integer") {
    fail(table.name + ": the first column is the integer id");
  }
  if (table.columns.size() > 64) fail(table.name + ": at most 64 columns");
  // Turns a SQL column name into its position; an unknown name ends the run. It captures the table
  // by reference and is used only after all columns have been read.
  auto indexOf = [&table](const std::string& name) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      if (table.columns[i].name == name) return static_cast<int>(i);
    }
    fail(table.name + ": no column " + name);
  };
  // With the columns id, bill_id, line_no, the key ["bill_id", "line_no"] is stored as {1, 2}. A
  // description without uniqueKeys gives an empty list.
  for (const json& key : description.value("uniqueKeys", json::array())) {
    std::vector<int> columns;
    for (const json& name : key) columns.push_back(indexOf(name.get<std::string>()));
    table.uniqueKeys.push_back(columns);
  }
  // Names are compared with the camel-case fields, so "billId" is accepted for the column bill_id
  // and "bill_id" is refused.
  for (const json& field : description.value("copyWith", json::array())) {
    const std::string name = field.get<std::string>();
    bool known = false;
    for (const Column& column : table.columns) known = known || column.field == name;
    if (!known) fail(table.name + ": copyWith names no field " + name);
    table.copyWith.push_back(name);
  }
  return table;
}

// The C++ type of a value that is not NULL. The last line stands for datetime, the only type left
// after readTable()'s check.
std::string valueType(const Column& column) {
  if (column.type == "integer") return "std::int64_t";
  if (column.type == "real") return "double";
  if (column.type == "text") return "QString";
  if (column.type == "boolean") return "bool";
  return "QDateTime";
}

// The type as the row struct stores it: a nullable real becomes std::optional<double>, a plain one
// stays double.
std::string fieldType(const Column& column) {
  return column.nullable ? "std::optional<" + valueType(column) + ">" : valueType(column);
}

// The enumerator names equal the type names except for datetime, which is spelled dateTime.
std::string kind(const Column& column) {
  return column.type == "datetime" ? "ColumnKind::dateTime" : "ColumnKind::" + column.type;
}

// Every field has one, so designated initializers may leave fields out.
std::string initializer(const Column& column) {
  // Numbers and booleans get an explicit value so that no field is left indeterminate; the
  // optional, QString and QDateTime types have an empty state of their own.
  if (column.nullable) return "{}";
  if (column.type == "integer") return " = 0";
  if (column.type == "real") return " = 0.0";
  if (column.type == "boolean") return " = false";
  return "{}";
}

// Writes a C++ string literal, or nullptr for empty text, which is how a column without default or
// constraint appears in the generated column list. Quotes and backslashes are escaped, so CHECK
// ("paid" IN (0, 1)) survives being placed between quotes.
std::string cString(const std::string& text) {
  if (text.empty()) return "nullptr";
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The reference points into `table`, so it must not be kept longer than the table. For copyWith
// names the lookup succeeds, as readTable() has already matched them to fields.
const Column& columnOfField(const Table& table, const std::string& field) {
  for (const Column& column : table.columns) {
    if (column.field == field) return column;
  }
  fail(table.name + ": no field " + field);
}

// "QString name, double price" (with a trailing ", " when more parameters follow).
std::string requiredParameters(const Table& table, bool more) {
  // Required columns are not nullable, so valueType() is the full parameter type. A table without
  // required columns gives empty text even when `more` is set, which keeps "insert(ItemsCompanion
  // optional)" free of a leading comma.
  std::string parameters;
  for (const Column& column : table.columns) {
    if (!column.required) continue;
    if (!parameters.empty()) parameters += ", ";
    parameters += valueType(column) + " " + column.field;
  }
  if (more && !parameters.empty()) parameters += ", ";
  return parameters;
}

// Writes the declarations for one table: row struct, companion struct, table class and std::hash.
// source() writes the matching definitions, so a signature changed here must be changed there too.
std::string header(const Table& table) {
  std::ostringstream out;
  out << "// Generated from " << table.source << " by the table generator: change the description, not this file.\n"
      << "#pragma once\n\n#include \"core/database/table_support.h\"\n\nnamespace morvado {\n\n";

  out << "// A row of " << table.name << ".\nstruct " << table.rowClass << " {\n";
  for (const Column& column : table.columns) {
    out << "  " << fieldType(column) << " " << column.field << initializer(column) << ";\n";
  }
  if (!table.copyWith.empty()) {
    out << "\n  // The fields copyWith may replace: a plain field is kept when empty, a\n"
        << "  // nullable one when absent (present null clears it).\n  struct Changes {\n";
    for (const std::string& field : table.copyWith) {
      const Column& column = columnOfField(table, field);
      // A nullable field needs three states (absent, present null, present value), which a single
      // optional cannot tell apart; a plain field needs only two.
      out << "    " << (column.nullable ? "ColumnValue<" + fieldType(column) + ">" : "std::optional<" + valueType(column) + ">")
          << " " << field << "{};\n";
    }
    out << "  };\n  " << table.rowClass << " copyWith(const Changes& changes) const;\n";
  }
  out << "\n  // Fields in declaration order, as fields() gives them.\n  static " << table.rowClass
      << " fromFields(FieldValues fields);\n  FieldValues fields() const;\n"
      << "  std::vector<std::pair<QString, SqlValue>> toColumns(bool nullToAbsent = false) const;\n"
      << "  nlohmann::ordered_json toJson() const;\n  QString toString() const;\n  std::size_t hash() const;\n"
      << "  bool operator==(const " << table.rowClass << "&) const = default;\n};\n\n";

  out << "// An insert or update record of " << table.name << ": absent columns are left alone. Build it\n"
      << "// with designated initializers: ItemsCompanion{.price = 12.5}.\nstruct "
      << table.companionClass() << " {\n";
  // The ColumnValue wraps the field type, not the value type, so a nullable column can be present
  // and still hold NULL.
  for (const Column& column : table.columns) {
    out << "  ColumnValue<" << fieldType(column) << "> " << column.field << "{};\n";
  }
  out << "\n  // The required columns; the others as given in `optional`.\n  static " << table.companionClass()
      << " insert(" << requiredParameters(table, false) << ");\n  static " << table.companionClass() << " insert("
      << requiredParameters(table, true) << table.companionClass() << " optional);\n"
      << "  // Every column present with the value of its field (NULL included).\n  static "
      << table.companionClass() << " fromFields(FieldValues fields);\n\n"
      << "  PresentColumns columns() const;\n"
      << "  std::vector<std::pair<QString, SqlValue>> toColumns(bool nullToAbsent = false) const;\n"
      << "  QString toString() const;\n  bool operator==(const " << table.companionClass()
      << "&) const = default;\n};\n\n";

  out << "class " << table.tableClass() << " : public TableBase {\n public:\n  using Row = " << table.rowClass
      << ";\n  using Companion = " << table.companionClass() << ";\n\n  " << table.tableClass() << "();\n\n"
      << "  static const TableInfo& tableInfo();\n"
      << "  // A result row; keys are \"prefix.column\" when a prefix is given.\n"
      << "  static " << table.rowClass << " read(const QueryRow& row, const QString& prefix);\n"
      << "  " << table.rowClass << " map(const QueryRow& row, const QString& tablePrefix = {}) const {\n"
      << "    return read(row, tablePrefix);\n  }\n"
      << "  // Throws InvalidDataException naming every column that fails.\n"
      << "  void validateIntegrity(const " << table.companionClass() << "& record, bool isInserting) const;\n\n";
  // Uses valueType() even for nullable columns, so Column<double> serves for a real column whether
  // or not it allows NULL.
  for (const Column& column : table.columns) {
    out << "  const Column<" << valueType(column) << "> " << column.field << ";\n";
  }
  out << "};\n\nnamespace tables {\n// The one table object for code that works without an AppDatabase.\nconst "
      << table.tableClass() << "& " << table.accessor << "();\n}  // namespace tables\n";
  // The namespace is closed first because a specialization of std::hash cannot be declared inside
  // morvado. It forwards to the row's own hash().
  out << "\n}  // namespace morvado\n\ntemplate <>\nstruct std::hash<morvado::" << table.rowClass
      << "> {\n  std::size_t operator()(const morvado::" << table.rowClass
      << "& row) const { return row.hash(); }\n};\n";
  return out.str();
}

// Writes the definitions for one table as a fragment: it has no includes and no enclosing
// namespace of its own. databaseSource() supplies both and strings the fragments together.
std::string source(const Table& table) {
  const std::string info = table.tableClass() + "::tableInfo()";
  // Carries the table's name because the fragments share one translation unit, where equal names
  // in the anonymous namespaces would collide.
  const std::string columns = "k" + table.pascal + "Columns";
  std::ostringstream out;
  out << "// " << table.name << ", from " << table.source << "\n\nnamespace {\n\n"
      << "// name, field, kind, nullable, default, constraint, max length, auto-increment, required\n"
      << "const ColumnInfo " << columns << "[] = {\n";
  // The values are positional, so their order must stay that of the comment line written above and
  // of ColumnInfo itself. Name, field and kind are filled for each column; default and constraint
  // may be nullptr.
  for (const Column& column : table.columns) {
    out << "    {" << cString(column.name) << ", " << cString(column.field) << ", " << kind(column) << ", "
        << (column.nullable ? "true" : "false") << ", " << cString(column.defaultSql) << ", "
        << cString(column.constraint) << ", " << column.maxLength << ", "
        << (column.autoIncrement ? "true" : "false") << ", " << (column.required ? "true" : "false") << "},\n";
  }
  out << "};\n\n}  // namespace\n\n";

  out << table.rowClass << " " << table.rowClass << "::fromFields(FieldValues fields) {\n  return " << table.rowClass
      << "{\n";
  // Designated initializers must follow the declaration order of the members. Both come from
  // table.columns, which keeps them in step.
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const Column& column = table.columns[i];
    // The column position is also the index into `fields`, so the third column reads fields[2].
    // Nullable columns go through optionalFieldAs, the others through fieldAs.
    out << "      ." << column.field << " = " << (column.nullable ? "optionalFieldAs<" : "fieldAs<")
        << valueType(column) << ">(fields[" << i << "]),\n";
  }
  out << "  };\n}\n\n";

  if (!table.copyWith.empty()) {
    out << table.rowClass << " " << table.rowClass << "::copyWith(const Changes& changes) const {\n  "
        << table.rowClass << " copy = *this;\n";
    for (const std::string& field : table.copyWith) {
      // A nullable field is copied when present, even if the value is null, while a plain one is
      // copied when its optional holds something. This must match the types header() gives the
      // Changes struct.
      if (columnOfField(table, field).nullable) {
        out << "  if (changes." << field << ".present()) copy." << field << " = changes." << field << ".value();\n";
      } else {
        out << "  if (changes." << field << ") copy." << field << " = *changes." << field << ";\n";
      }
    }
    out << "  return copy;\n}\n\n";
  }

  // Lists the fields in column order, the order fromFields() reads them in; the conversions
  // written below pass this list on to the table's info.
  out << "FieldValues " << table.rowClass << "::fields() const {\n  return {";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    out << (i ? ", " : "") << "toField(" << table.columns[i].field << ")";
  }
  out << "};\n}\n\n"
      << "std::vector<std::pair<QString, SqlValue>> " << table.rowClass
      << "::toColumns(bool nullToAbsent) const {\n  return " << info << ".rowColumns(fields(), nullToAbsent);\n}\n\n"
      << "nlohmann::ordered_json " << table.rowClass << "::toJson() const { return " << info
      << ".rowJson(fields()); }\n\n"
      << "QString " << table.rowClass << "::toString() const { return " << info << ".rowText(fields()); }\n\n"
      << "std::size_t " << table.rowClass << "::hash() const { return " << info << ".rowHash(fields()); }\n\n";

  // The short insert() calls the long one with an empty companion. For required name and price it
  // writes "return insert(std::move(name), std::move(price), ItemsCompanion());".
  out << table.companionClass() << " " << table.companionClass() << "::insert(" << requiredParameters(table, false)
      << ") {\n  return insert(";
  for (const Column& column : table.columns) {
    // The trailing comma is right even after the last one, because the companion argument follows.
    if (column.required) out << "std::move(" << column.field << "), ";
  }
  out << table.companionClass() << "());\n}\n\n"
      << table.companionClass() << " " << table.companionClass() << "::insert(" << requiredParameters(table, true)
      << table.companionClass() << " optional) {\n";
  // The required arguments are assigned last, so they win over the same fields already set in
  // `optional`.
  for (const Column& column : table.columns) {
    if (column.required) out << "  optional." << column.field << " = std::move(" << column.field << ");\n";
  }
  out << "  return optional;\n}\n\n"
      << table.companionClass() << " " << table.companionClass() << "::fromFields(FieldValues fields) {\n  return "
      << table.companionClass() << "{\n";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const Column& column = table.columns[i];
    out << "      ." << column.field << " = " << (column.nullable ? "optionalFieldAs<" : "fieldAs<")
        << valueType(column) << ">(fields[" << i << "]),\n";
  }
  out << "  };\n}\n\n"
      << "PresentColumns " << table.companionClass() << "::columns() const {\n  PresentColumns record("
      << table.columns.size() << ");\n";
  // Each column is passed with its position, so the record can be matched to the table's column
  // list without names. The constructor gets the column count.
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    out << "  record.add(" << i << ", " << table.columns[i].field << ");\n";
  }
  // The companion's toColumns() takes the same flag as the row's but leaves the parameter unnamed
  // and makes no use of it.
  out << "  return record;\n}\n\n"
      << "std::vector<std::pair<QString, SqlValue>> " << table.companionClass()
      << "::toColumns(bool) const {\n  return " << info << ".companionColumns(columns());\n}\n\n"
      << "QString " << table.companionClass() << "::toString() const {\n  return " << info
      << ".companionText(QStringLiteral(\"" << table.companionClass() << "\"), columns(), {";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    out << (i ? ", " : "") << "toField(" << table.columns[i].field << ")";
  }
  out << "});\n}\n\n";

  // The base is built from tableInfo() first, then each public column member from the same info
  // and its position.
  out << table.tableClass() << "::" << table.tableClass() << "()\n    : TableBase(tableInfo())";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    out << ",\n      " << table.columns[i].field << "(tableInfo(), " << i << ")";
  }
  out << " {\n  setColumns({";
  // Passes the addresses of the object's own members in column order, after all of them have been
  // constructed.
  for (std::size_t i = 0; i < table.columns.size(); ++i) out << (i ? ", " : "") << "&" << table.columns[i].field;
  // Function-local statics are made on first call, so code in other translation units may use a
  // table during start-up without depending on the order of static initialization.
  out << "});\n}\n\n"
      << "const " << table.tableClass() << "& tables::" << table.accessor << "() {\n  static const "
      << table.tableClass() << " table;\n  return table;\n}\n\n"
      << "const TableInfo& " << info << " {\n  static const TableInfo tableInfo(" << cString(table.name) << ", "
      << cString(table.rowClass) << ", " << columns << ", {";
  // Writes the positions as nested braces: the keys {1, 2} and {3} come out as {{1, 2}, {3}}.
  for (std::size_t k = 0; k < table.uniqueKeys.size(); ++k) {
    out << (k ? ", " : "") << "{";
    for (std::size_t i = 0; i < table.uniqueKeys[k].size(); ++i) out << (i ? ", " : "") << table.uniqueKeys[k][i];
    out << "}";
  }
  out << "});\n  return tableInfo;\n}\n\n"
      << table.rowClass << " " << table.tableClass()
      << "::read(const QueryRow& row, const QString& prefix) {\n  return " << table.rowClass
      << "::fromFields(tableInfo().readFields(row, prefix));\n}\n\n"
      << "void " << table.tableClass() << "::validateIntegrity(const " << table.companionClass()
      << "& record, bool isInserting) const {\n  tableInfo().validateIntegrity(record.columns(), isInserting, "
         "[&record] { return record.toString(); });\n}\n\n";
  return out.str();
}

// An index of the schema. The accessor is pasted into the output as a C++ function name, so it
// must be a valid identifier and unique among tables and indexes.
struct Index {
  std::string accessor;
  std::string statement;
};

// Writes the base class that holds the table objects and index accessors. The table classes are
// only forward-declared, so including this header does not pull in the header of every table.
std::string databaseHeader(const std::vector<Table>& tables, const std::vector<Index>& indexes,
                           const std::vector<std::string>& lookupIndexes, const std::vector<std::string>& uniqueIndexes) {
  std::ostringstream out;
  out << "// Generated from schema.json by the table generator: change the description, not this file.\n"
      << "#pragma once\n\n#include \"core/database/schema_entity.h\"\n\n#include <memory>\n#include <vector>\n\n"
      << "namespace morvado {\n\n";
  for (const Table& table : tables) out << "class " << table.tableClass() << ";\n";
  out << "\n// The table and index accessors of AppDatabase. A table object is made on\n"
      << "// first use; include its header (core/database/generated/<table>_table.h) to use it.\n"
      << "class GeneratedAppDatabase {\n public:\n";
  for (const Table& table : tables) {
    out << "  const " << table.tableClass() << "& " << table.accessor << "() const;\n";
  }
  out << "\n";
  for (const Index& index : indexes) out << "  const SchemaIndex& " << index.accessor << "() const;\n";
  // The counts in the generated comments are computed from the lists. The destructor is only
  // declared here because unique_ptr needs the complete table classes to delete them, and those
  // are known only in the generated source.
  out << "\n  // The " << tables.size() << " tables, then the " << indexes.size()
      << " indexes, in the order a new file creates them.\n"
      << "  static const std::vector<SchemaEntity>& allSchemaEntities();\n"
      << "  // The " << lookupIndexes.size() << " indexes of the look-ups by parent row, code and the like; every open\n"
      << "  // makes sure they exist, also in files written before them.\n"
      << "  static const std::vector<QString>& lookupIndexStatements();\n"
      << "  // The " << uniqueIndexes.size() << " indexes of numbers that are never used twice; every open tries to make\n"
      << "  // them, and a file that holds a number twice opens without one.\n"
      << "  static const std::vector<QString>& uniqueIndexStatements();\n\n"
      << " protected:\n  GeneratedAppDatabase();\n  ~GeneratedAppDatabase();\n"
      << "  GeneratedAppDatabase(const GeneratedAppDatabase&) = delete;\n"
      << "  GeneratedAppDatabase& operator=(const GeneratedAppDatabase&) = delete;\n\n private:\n";
  // Mutable because the accessors are const yet create the object on first use.
  for (const Table& table : tables) {
    out << "  mutable std::unique_ptr<" << table.tableClass() << "> " << table.accessor << "_;\n";
  }
  out << "};\n\n}  // namespace morvado\n";
  return out.str();
}

// One translation unit for every table: the build pays for the shared headers once.
std::string statementList(const char* function, const std::vector<std::string>& statements) {
  std::ostringstream out;
  // The function name must be one that databaseHeader() declares.
  out << "const std::vector<QString>& GeneratedAppDatabase::" << function << "() {\n"
      << "  static const std::vector<QString> statements{\n";
  // cString() would write nullptr for empty text, but the prefix checks in main() have already
  // refused an empty statement.
  for (const std::string& statement : statements) out << "      QStringLiteral(" << cString(statement) << "),\n";
  out << "  };\n  return statements;\n}\n\n";
  return out.str();
}

// Writes the single source file. The order matters: the table headers make the classes complete,
// the fragments follow inside the namespace, and the index helpers precede the accessors that call
// them.
std::string databaseSource(const std::vector<Table>& tables, const std::vector<Index>& indexes,
                           const std::vector<std::string>& lookupIndexes, const std::vector<std::string>& uniqueIndexes) {
  std::ostringstream out;
  out << "// Generated from schema.json and the table descriptions by the table generator: change those, not\n"
      << "// this file.\n#include \"" << kOutputFolder << "/generated_app_database.h\"\n\n";
  for (const Table& table : tables) out << "#include \"" << kOutputFolder << "/" << table.fileStem() << ".h\"\n";
  out << "\n#include <nlohmann/json.hpp>\n\nnamespace morvado {\n\n";
  for (const Table& table : tables) out << source(table);
  out << "namespace {\n\n";
  for (const Index& index : indexes) {
    // A free function next to the member accessor: allSchemaEntities() is static and has no object
    // to ask, so both go through this helper and share one SchemaIndex.
    out << "const SchemaIndex& " << index.accessor << "Index() {\n  static const SchemaIndex index{QStringLiteral("
        << cString(index.statement) << ")};\n  return index;\n}\n\n";
  }
  out << "}  // namespace\n\nGeneratedAppDatabase::GeneratedAppDatabase() = default;\n"
      << "GeneratedAppDatabase::~GeneratedAppDatabase() = default;\n\n";
  // Creates the table on the first call and returns the same object afterwards, so references stay
  // valid as long as the database object lives.
  for (const Table& table : tables) {
    out << "const " << table.tableClass() << "& GeneratedAppDatabase::" << table.accessor << "() const {\n  if (!"
        << table.accessor << "_) " << table.accessor << "_ = std::make_unique<" << table.tableClass()
        << ">();\n  return *" << table.accessor << "_;\n}\n\n";
  }
  for (const Index& index : indexes) {
    out << "const SchemaIndex& GeneratedAppDatabase::" << index.accessor << "() const { return " << index.accessor
        << "Index(); }\n";
  }
  out << "\nconst std::vector<SchemaEntity>& GeneratedAppDatabase::allSchemaEntities() {\n"
      << "  static const std::vector<SchemaEntity> entities = [] {\n    std::vector<SchemaEntity> all;\n";
  // Tables are listed before indexes because an index can only be created on a table that exists.
  // Within each group the order is that of schema.json.
  for (const Table& table : tables) {
    out << "    all.push_back({&" << table.tableClass() << "::tableInfo(), " << table.tableClass()
        << "::tableInfo().createTableStatement()});\n";
  }
  for (const Index& index : indexes) {
    // The null table pointer tells an index entry from a table entry.
    out << "    all.push_back({nullptr, " << index.accessor << "Index().createStatement});\n";
  }
  out << "    return all;\n  }();\n  return entities;\n}\n\n"
      << statementList("lookupIndexStatements", lookupIndexes) << statementList("uniqueIndexStatements", uniqueIndexes)
      << "}  // namespace morvado\n";
  return out.str();
}

// Leaves an unchanged file alone, so nothing rebuilds for nothing.
void writeIfChanged(const fs::path& file, const std::string& text) {
  {
    // The inner scope closes this stream before the same file is opened for writing. Binary mode
    // on both sides compares and writes the exact bytes, without line-end translation.
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == text) return;
    }
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) fail("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong call returns 2 and a failed run 1, so a build script can tell them apart.
  if (argc != 4) {
    std::cerr << "usage: table_generator <schema.json> <folder of descriptions> <output folder>\n";
    return 2;
  }
  try {
    std::ifstream schemaFile(argv[1]);
    if (!schemaFile) fail(std::string("cannot read ") + argv[1]);
    const json schema = json::parse(schemaFile);
    const fs::path descriptions = argv[2];
    const fs::path output = fs::path(argv[3]) / kOutputFolder;
    // Creates missing parent folders too and is content when they exist.
    fs::create_directories(output);

    std::vector<Table> tables;
    // The order of this list carries through to the generated file: definitions, accessors and the
    // order in which a new database creates its tables.
    for (const json& name : schema.at("tables")) {
      tables.push_back(readTable(descriptions / (name.get<std::string>() + ".json")));
    }
    std::vector<Index> indexes;
    // These statements are taken as given; only the two lists below have their opening words
    // checked.
    for (const json& entry : schema.at("indexes")) {
      indexes.push_back({entry.at("accessor").get<std::string>(), entry.at("statement").get<std::string>()});
    }
    std::vector<std::string> lookupIndexes;
    for (const json& statement : schema.at("lookupIndexes")) {
      lookupIndexes.push_back(statement.get<std::string>());
      // rfind() with position 0 tests only the start of the text. IF NOT EXISTS is demanded
      // because these statements run at every open, where a plain CREATE INDEX would fail the
      // second time.
      if (lookupIndexes.back().rfind("CREATE INDEX IF NOT EXISTS ", 0) != 0) {
        fail("a look-up index is made with CREATE INDEX IF NOT EXISTS: " + lookupIndexes.back());
      }
    }
    std::vector<std::string> uniqueIndexes;
    for (const json& statement : schema.at("uniqueIndexes")) {
      uniqueIndexes.push_back(statement.get<std::string>());
      // The same test with UNIQUE. An index put in the wrong one of the two lists is caught here,
      // since neither prefix matches the other.
      if (uniqueIndexes.back().rfind("CREATE UNIQUE INDEX IF NOT EXISTS ", 0) != 0) {
        fail("a unique index is made with CREATE UNIQUE INDEX IF NOT EXISTS: " + uniqueIndexes.back());
      }
    }
    // Writing starts only after the schema and all descriptions have been read and checked, so a
    // mistake in one of them leaves the earlier output as it was.
    for (const Table& table : tables) writeIfChanged(output / (table.fileStem() + ".h"), header(table));
    writeIfChanged(output / "generated_app_database.h", databaseHeader(tables, indexes, lookupIndexes, uniqueIndexes));
    writeIfChanged(output / "generated_tables.cpp", databaseSource(tables, indexes, lookupIndexes, uniqueIndexes));
  } catch (const std::exception& error) {
    // Errors thrown by fail(), the JSON parser and the file system all end here as one line, and
    // the non-zero result lets the build stop.
    std::cerr << "table_generator: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

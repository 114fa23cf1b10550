/*
 * Wraps a body of reads in a named savepoint, released on success and rolled back when the body
 * throws, and hands the rows of a select to a callback one by one.
 */
#include "core/database/read_snapshot.h"

namespace morvado {

namespace {

const QString kSnapshot = QStringLiteral("report_snapshot");

class CallbackRowSink : public RowSink {
 public:
  explicit CallbackRowSink(const std::function<void(std::vector<SqlValue>&)>& onRow) : onRow_(onRow) {}
  void begin(const std::vector<QString>&) override {}
  void row(std::vector<SqlValue>& values) override { onRow_(values); }

 private:
  // Held by reference: the callback must outlive the sink, as it does within forEachRow.
  const std::function<void(std::vector<SqlValue>&)>& onRow_;
};

}  // namespace

void runInReadTransaction(SqliteSession& session, const std::function<void()>& body) {
  // One name for every snapshot: nested in a caller's savepoint it still names the innermost one.
  session.run(QStringLiteral("SAVEPOINT ") + kSnapshot);
  try {
    body();
  } catch (...) {
    session.rollback(kSnapshot);
    // Rethrown so that the caller sees the body's own failure.
    throw;
  }
  session.run(QStringLiteral("RELEASE ") + kSnapshot);
}

void forEachRow(SqliteSession& session, const QString& sql, const std::vector<SqlValue>& arguments,
                const std::function<void(std::vector<SqlValue>& row)>& onRow) {
  CallbackRowSink sink(onRow);
  session.select(sql, arguments, sink);
}

}  // namespace morvado

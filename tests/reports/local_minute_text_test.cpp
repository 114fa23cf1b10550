// The sales CSV's local minutes are what toLocalTime() gives, through the
// zone's changes of offset (summer time, in whole and half hours) and for
// times out of order, in zones with and without such changes.
#include "features/reports/data/sales_report_csv.h"

#include <QByteArray>
#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace morvado {
namespace {

// The process's zone for the test's length; the one before is put back.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), before_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ZoneForTest() {
    if (had_) {
      qputenv("TZ", before_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_;
  QByteArray before_;
};

TEST(LocalMinuteText, GivesWhatToLocalTimeGivesThroughEveryChangeOfOffset) {
  for (const char* zone : {"Europe/London", "America/Sao_Paulo", "Australia/Lord_Howe", "Asia/Kolkata"}) {
    SCOPED_TRACE(zone);
    const ZoneForTest inZone(zone);
    std::vector<qint64> seconds;
    // Two years in rising order, every 7 minutes and 13 seconds, then a few times back and forth.
    const qint64 start = QDateTime(QDate(2017, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    for (qint64 at = start; at < start + 2 * 366 * 86400; at += 433) seconds.push_back(at);
    for (qint64 at : {start + 400 * 86400, start + 10, start + 200 * 86400 + 7, start + 90 * 86400}) seconds.push_back(at);
    LocalMinuteText minutes;
    int differences = 0;
    for (qint64 at : seconds) {
      const QDateTime time = QDateTime::fromSecsSinceEpoch(at, Qt::UTC);
      const QString expected = time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
      const QString given = minutes(time);
      if (given != expected && ++differences <= 3) {
        ADD_FAILURE() << at << ": " << given.toStdString() << ", toLocalTime " << expected.toStdString();
      }
    }
    EXPECT_EQ(differences, 0);
  }
}

}  // namespace
}  // namespace morvado

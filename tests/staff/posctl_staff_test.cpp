// posctl staff-add and staff-verify on a real register file.
#include "staff/staff_fixture.h"
#include "support/posctl_run.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::runPosctl;
using testing::StaffFixture;

// Runs posctl against the database file that a StaffFixture has open and checks exit codes,
// printed text and stored rows. Adding the owner creates the file, so that step has to come before
// the first command. The two successful staff-add runs then supply the PINs 4821 and 1111 that the
// refusals and the staff-verify runs depend on.
TEST(PosctlStaff, AddsMembersAndNamesTheOneAPinBelongsTo) {
  // The test reads the file as another program does: posctl's writes claim it as a register would.
  StaffFixture fixture{{appDatabaseProvider.overrideWith([](Ref& ref) {
    return std::make_shared<AppDatabase>(
        LazyConnection::forFile(ref.watch(appPathsProvider).documentsDir + QStringLiteral("/cartello.sqlite")));
  })}};
  fixture.row(fixture.add(QStringLiteral("Owner"), QString(), StaffUserRole::owner));  // the file exists
  const QString file = fixture.folder.paths().documentsDir + QStringLiteral("/cartello.sqlite");

  const testing::PosctlRun added = runPosctl({"staff-add", file, "Asha", "4821", "--role", "manager"});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  // On success staff-add prints the new row's id, which the later row reads and the deactivation
  // use.
  const std::int64_t asha = added.out.trimmed().toLongLong();
  // The command line takes "manager", but the row holds "admin".
  EXPECT_EQ(fixture.row(asha).role, QStringLiteral("admin"));
  EXPECT_TRUE(fixture.row(asha).pinHash.startsWith(QStringLiteral("pbkdf2-sha256$")));
  ASSERT_EQ(runPosctl({"staff-add", file, "Ravi", "1111"}).exitCode, 0);

  struct Refusal {
    QStringList arguments;
    const char* says;
  };
  // Each case breaks one rule: 4821 is already Asha's, while 5555 is free, so the blank name, the
  // unknown role or the absent file must cause the refusal.
  const Refusal refusals[] = {
      {{"staff-add", file, "Meena", "4821"}, "Another staff member already has this PIN."},
      {{"staff-add", file, "Meena", "12"}, "The PIN must be 4 to 6 digits."},
      {{"staff-add", file, "  ", "5555"}, "Enter the staff member's name."},
      {{"staff-add", file, "Meena", "5555", "--role", "boss"}, "the role is one of"},
      {{"staff-add", fixture.folder.path() + "/none.sqlite", "Meena", "5555"}, "no database file"},
  };
  for (const Refusal& r : refusals) {
    const testing::PosctlRun run = runPosctl(r.arguments);
    EXPECT_EQ(run.exitCode, 2) << r.says;
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(r.says))) << run.err.toStdString();
  }

  const testing::PosctlRun found = runPosctl({"staff-verify", file, "1111"});
  EXPECT_EQ(found.exitCode, 0);
  EXPECT_EQ(found.out, QStringLiteral("Ravi\n"));
  // Exit code 1 means that no active member matched; refused input gives 2.
  EXPECT_EQ(runPosctl({"staff-verify", file, "9999"}).exitCode, 1);
  // Awaited, so the change is written before posctl reads the file.
  testing::await(fixture.staff()->update(asha, {.isActive = false}));
  const testing::PosctlRun inactive = runPosctl({"staff-verify", file, "4821"});
  EXPECT_EQ(inactive.exitCode, 1);
  EXPECT_EQ(inactive.out, QString());
}

}  // namespace
}  // namespace morvado

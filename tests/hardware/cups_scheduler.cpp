/*
 * Runs a CUPS scheduler of its own for the tests and manages its queues with the CUPS command line
 * tools. The constructor lays out folders, programs and configuration, starts cupsd on a local
 * socket and waits until it answers; the destructor stops it. A missing cupsd is told through
 * reason_, while a failed setup or start goes into startFailure_. The queue commands go through
 * run(), which gives an empty string when the tool ends with code 0. Tools and test process both
 * find the scheduler through CUPS_SERVER.
 */
#include "hardware/cups_scheduler.h"

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvado::testing {

namespace {

const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
const QString kCupsPrograms = QStringLiteral("/usr/lib/cups");

bool writeFile(const QString& path, const QString& text) {
  QFile file(path);
  // write() counts bytes, so the result is compared with the size of the UTF-8 form and not with
  // the number of characters.
  return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// The scheduler runs jobs as lp: the folders it hands to the backends must be lp's.
bool giveToLp(const QString& path) {
  // Both lookups give null when the system has no such user or group. Handing a folder to another
  // user normally needs root, so an ordinary user gets false here.
  const passwd* lp = getpwnam("lp");
  const group* lpGroup = getgrnam("lp");
  return lp != nullptr && lpGroup != nullptr &&
         chown(QFile::encodeName(path).constData(), lp->pw_uid, lpGroup->gr_gid) == 0;
}

// A printer switched on but off line, as the USB backend reports one: the
// reason, the message, and the job held until the job is cancelled (cupsd
// ends the backend) or the scheduler stops.
const char kOfflineBackend[] =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'direct offline \"Unknown\" \"A printer that is off line\"'; exit 0; fi\n"
    "echo 'STATE: +offline-report' >&2\n"
    "echo 'INFO: The printer is off line.' >&2\n"
    "exec sleep 600\n";

// The system's programs for the scheduler, with the off-line backend beside the system's backends.
bool makePrograms(const QString& at) {
  QDir programs(kCupsPrograms);
  if (!QDir().mkpath(at + QStringLiteral("/backend"))) return false;
  for (const QString& sub : programs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // The backend folder is made anew and filled link by link. Linking it whole would put the
    // off-line backend into the system's own folder.
    if (sub == QLatin1String("backend")) continue;
    if (!QFile::link(programs.filePath(sub), at + "/" + sub)) return false;
  }
  const QDir backends(programs.filePath(QStringLiteral("backend")));
  for (const QString& backend : backends.entryList(QDir::Files | QDir::NoDotAndDotDot)) {
    if (!QFile::link(backends.filePath(backend), at + "/backend/" + backend)) return false;
  }
  const QString offline = at + QStringLiteral("/backend/offline");
  if (!writeFile(offline, QString::fromLatin1(kOfflineBackend))) return false;
  // A newly written file has no execute permission, and the scheduler has to run this one.
  return chmod(QFile::encodeName(offline).constData(), 0755) == 0;
}

}  // namespace

CupsScheduler::CupsScheduler() {
  if (!QFileInfo(kCupsd).isExecutable()) {
    reason_ = QStringLiteral("the CUPS scheduler (/usr/sbin/cupsd, package cups) is not installed");
    return;
  }
  available_ = true;
  const QString root = folder_.path();
  // Jobs run as lp, which must be able to pass through this folder to reach the ones below it.
  chmod(QFile::encodeName(root).constData(), 0755);
  for (const char* sub : {"spool", "tmp", "cache", "state", "log", "conf"}) QDir(root).mkpath(QString::fromLatin1(sub));
  // Open for writing to every user, with the sticky bit so that users cannot remove each other's
  // files.
  chmod(QFile::encodeName(root + "/tmp").constData(), 01777);
  for (const char* sub : {"spool", "cache", "state"}) {
    if (!giveToLp(root + "/" + sub)) startFailure_ = QStringLiteral("the spool folders could not be given to lp");
  }
  if (!startFailure_.isEmpty()) return;
  if (!makePrograms(root + QStringLiteral("/programs"))) {
    startFailure_ = QStringLiteral("the scheduler's programs could not be laid out");
    return;
  }
  socketPath_ = root + QStringLiteral("/cups.sock");
  // The scheduler listens on the socket alone and asks for no login, so the tools can change
  // queues without a password prompt.
  const QString cupsdConf = QStringLiteral(
                                "Listen %1\n"
                                "LogLevel warn\n"
                                "WebInterface No\n"
                                "Browsing No\n"
                                "DefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
                                "</Policy>\n")
                                .arg(socketPath_);
  // Queue definitions, spool, state and logs all lie under the temporary root, which keeps them
  // apart from the system's own scheduler. ServerBin names the folder built by makePrograms, where
  // the off-line backend is found. User and Group must match the owner set by giveToLp. One arg()
  // call fills in every %1.
  const QString filesConf = QStringLiteral(
                                "ServerRoot %1/conf\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                "PageLog %1/log/page_log\nUser lp\nGroup lp\nSystemGroup root\n"
                                "ServerBin %1/programs\nDataDir /usr/share/cups\nFileDevice No\n"
                                "Sandboxing Relaxed\n")
                                .arg(root);
  if (!writeFile(root + "/cupsd.conf", cupsdConf) || !writeFile(root + "/cups-files.conf", filesConf)) {
    startFailure_ = QStringLiteral("the scheduler's configuration could not be written");
    return;
  }
  // Error output is merged in so that a failed start can be reported with what cupsd said.
  cupsd_.setProcessChannelMode(QProcess::MergedChannels);
  // With -f cupsd stays in the foreground and remains this object's child process, so the
  // destructor can stop it.
  cupsd_.start(kCupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + "/cupsd.conf", QStringLiteral("-s"),
                        root + "/cups-files.conf"});
  // A started process is not yet listening, so the socket is tried again and again, 200 ms at a
  // time, for up to 15 seconds.
  const bool listening = cupsd_.waitForStarted() && waitUntil([&] {
    QLocalSocket probe;
    probe.connectToServer(socketPath_);
    return probe.waitForConnected(200);
  }, 15000);
  if (!listening) {
    startFailure_ = QStringLiteral("cupsd did not start: ") + QString::fromLocal8Bit(cupsd_.readAll());
    return;
  }
  // Set only once the scheduler answers, so that CUPS calls made inside the test process reach it
  // too.
  qputenv("CUPS_SERVER", socketPath_.toLocal8Bit());
}

CupsScheduler::~CupsScheduler() {
  if (cupsd_.state() != QProcess::NotRunning) {
    cupsd_.terminate();
    // cupsd gets ten seconds to end in good order before it is killed. The second wait collects
    // the killed process and returns at once if it has already ended.
    if (!cupsd_.waitForFinished(10000)) cupsd_.kill();
    cupsd_.waitForFinished(5000);
  }
  qunsetenv("CUPS_SERVER");
}

QString CupsScheduler::run(const QString& program, const QStringList& arguments, QString* output) const {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("CUPS_SERVER"), socketPath_);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // Also false when the program could not be started, so a missing tool gives this same message.
  if (!process.waitForFinished(30000)) return program + QStringLiteral(" did not finish");
  const QString said = QString::fromLocal8Bit(process.readAll());
  // The exit code means something only after a normal exit, so a crash is ruled out as well. The
  // output is handed over on success alone.
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
    if (output != nullptr) *output = said;
    return {};
  }
  return said;
}

// The place of -E matters to lpadmin: after -p it enables the queue and lets it accept jobs, while
// before it the option asks for encryption. The raw model sends the data on unfiltered.
QString CupsScheduler::addRawQueue(const QString& name, const QString& deviceUri) const {
  return run(QStringLiteral("/usr/sbin/lpadmin"),
             {QStringLiteral("-p"), name, QStringLiteral("-v"), deviceUri, QStringLiteral("-E"), QStringLiteral("-m"),
              QStringLiteral("raw")});
}

QString CupsScheduler::addOfflineQueue(const QString& name) const {
  return addRawQueue(name, QStringLiteral("offline://") + name.toLower());
}

// The queue turns new jobs away, unlike stopQueue, which still accepts them but does not print
// them.
QString CupsScheduler::rejectJobs(const QString& name) const {
  return run(QStringLiteral("/usr/sbin/cupsreject"), {name});
}

QString CupsScheduler::stopQueue(const QString& name) const {
  return run(QStringLiteral("/usr/sbin/cupsdisable"), {name});
}

QString CupsScheduler::startQueue(const QString& name) const {
  return run(QStringLiteral("/usr/sbin/cupsenable"), {name});
}

// lpstat prints one line for each job. A failed call gives an empty list too, so the caller cannot
// tell it from a queue without jobs.
QStringList CupsScheduler::pendingJobs(const QString& name) const {
  QString listed;
  if (!run(QStringLiteral("/usr/bin/lpstat"), {QStringLiteral("-o"), name}, &listed).isEmpty()) return {};
  return listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Cancels every job of the queue with -a, and -x removes their stored files as well.
QString CupsScheduler::purgeJobs(const QString& name) const {
  return run(QStringLiteral("/usr/bin/cancel"), {QStringLiteral("-a"), QStringLiteral("-x"), name});
}

}  // namespace morvado::testing

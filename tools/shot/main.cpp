// shot: draws a named screen or widget of the app to a PNG, offscreen.
//
//   build/tools/shot theme-gallery --dark --lang ta -o gallery.png
//   build/tools/shot theme-gallery --size 700x900
//   build/tools/shot tour-overlay --step 5       # a screen shown in steps, from 1
//   build/tools/shot --list
//
// It runs on a temporary app folder, so the user's preferences and database
// are never touched. Exit code 0 when the PNG was written, 1 when not, 2 for
// a wrong command line.
#include "core/l10n/app_language.h"
#include "core/widgets/app_fonts.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/shot_stage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace morvado;

// Returns the exit code for a wrong command line, so a check in main can print its message and
// leave in one statement.
int usageError(const QString& message) {
  std::fprintf(stderr, "shot: %s\n", message.toLocal8Bit().constData());
  return 2;
}

// Reads "700x900" as 700 by 900. Text with no "x" or more than one is refused, and so is a side
// that is not a whole number. A zero or negative side is refused too, because QSize counts such a
// size as empty.
std::optional<QSize> parseSize(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('x'));
  bool widthOk = false;
  bool heightOk = false;
  // Must come before the parts are read, as "700" alone has no second part to index.
  if (parts.size() != 2) return std::nullopt;
  const QSize size(parts[0].toInt(&widthOk), parts[1].toInt(&heightOk));
  if (!widthOk || !heightOk || size.isEmpty()) return std::nullopt;
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is constructed, because the platform is chosen there. A value already
  // in the environment is kept, so a shot can also be drawn on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("MorvadoShot"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Draws a screen or widget of Morvado to a PNG."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("What to draw (see --list)."));
  const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Lists the names that can be drawn."));
  const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Size in logical pixels."), QStringLiteral("WxH"));
  const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Width in logical pixels."), QStringLiteral("pixels"));
  const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Height in logical pixels."), QStringLiteral("pixels"));
  const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("The dark look."));
  const QCommandLineOption language(QStringLiteral("lang"), QStringLiteral("Interface language: en, hi, ta or id."),
                                    QStringLiteral("code"), QStringLiteral("en"));
  const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("The PNG to write (default <name>.png)."), QStringLiteral("file"));
  const QCommandLineOption step(QStringLiteral("step"), QStringLiteral("The step to draw, from 1 (the welcome tour)."),
                                QStringLiteral("n"), QStringLiteral("1"));
  parser.addOptions({list, size, width, height, dark, language, step, output});
  // Ends the program itself for --help or an option it does not know, so the code below sees only
  // known options.
  parser.process(application);

  // Answered before the check for a name, since --list is used without one.
  if (parser.isSet(list)) {
    QTextStream(stdout) << ShotRegistry::names().join(QLatin1Char('\n')) << '\n';
    return 0;
  }
  if (parser.positionalArguments().size() != 1) return usageError(QStringLiteral("give one name to draw (see --list)"));
  const QString name = parser.positionalArguments().first();
  const ShotRegistry::Factory factory = ShotRegistry::find(name);
  if (!factory) return usageError(QStringLiteral("nothing is called \"%1\"; known: %2").arg(name, ShotRegistry::names().join(", ")));

  // The size is settled in layers: the default look, then --size for both sides, then --width and
  // --height for one side each. So --size 700x900 --width 500 draws 500x900, whatever the order on
  // the command line.
  QSize pictureSize = ShotLook{}.size;
  if (parser.isSet(size)) {
    const auto parsed = parseSize(parser.value(size));
    if (!parsed) return usageError(QStringLiteral("--size wants WxH, for example 1200x700"));
    pictureSize = *parsed;
  }
  // Each option is paired with the QSize setter for its side, so both share the same check and
  // message.
  for (const auto& [option, setter] : {std::pair{&width, &QSize::setWidth}, std::pair{&height, &QSize::setHeight}}) {
    if (!parser.isSet(*option)) continue;
    bool ok = false;
    const int pixels = parser.value(*option).toInt(&ok);
    if (!ok || pixels <= 0) return usageError(QStringLiteral("--%1 wants a positive number").arg(option->names().first()));
    (pictureSize.*setter)(pixels);
  }

  const QString code = parser.value(language);
  const AppLanguage chosen = AppLanguage::fromCode(code);
  // The language is accepted only if its own code equals the text given. Without this, a language
  // other than the one asked for could be drawn with no message.
  if (chosen.code() != code) return usageError(QStringLiteral("--lang wants en, hi, ta or id"));
  ShotOptions options;
  bool stepOk = false;
  // The option's default is "1", so this also parses when --step is not given.
  options.step = parser.value(step).toInt(&stepOk);
  if (!stepOk || options.step <= 0) return usageError(QStringLiteral("--step wants a positive number"));
  // Without -o the picture is named after what is drawn: tour-overlay gives tour-overlay.png in
  // the current folder.
  const QString target = parser.isSet(output) ? parser.value(output) : name + QStringLiteral(".png");

  AppFonts::load();
  // Deleted with its contents when main returns. It is declared before the stage, so it is still
  // there while the stage is being destroyed.
  QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "shot: no temporary folder: %s\n", folder.errorString().toLocal8Bit().constData());
    return 1;
  }
  ShotStage stage(folder.path(), {.size = pictureSize, .dark = parser.isSet(dark), .language = chosen, .options = options});
  try {
    // A ShotNotDrawn is caught here, before any picture is written, so a failed drawing leaves an
    // earlier file of the same name as it was.
    stage.show(factory);
  } catch (const ShotNotDrawn& error) {
    std::fprintf(stderr, "shot: %s: %s\n", name.toLocal8Bit().constData(), error.what());
    return 1;
  }

  const QImage picture = stage.widget()->grab().toImage();
  // The format is named outright, so the file's suffix does not choose it: -o picture.jpg still
  // holds a PNG.
  if (!picture.save(target, "PNG")) {
    std::fprintf(stderr, "shot: could not write %s\n", QDir::toNativeSeparators(target).toLocal8Bit().constData());
    return 1;
  }
  // Only the absolute path goes to standard output, while errors go to standard error, so a script
  // can read the path directly.
  QTextStream(stdout) << QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()) << '\n';
  return 0;
}

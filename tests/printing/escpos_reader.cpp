/*
 * Reads a stream of ESC/POS printer bytes back into what would appear on paper: styled text lines,
 * raster images and the cut, along with the commands by name. The reader moves a position through
 * the bytes and lets the first byte at it choose the handler, while style settings persist between
 * steps. Text collects until a line feed or an ESC d prints it. Malformed input is listed as a
 * problem instead of stopping the reading, and every handler moves forward, so the loop ends.
 */
#include "printing/escpos_reader.h"

#include <QPainter>

#include <algorithm>

namespace morvado::testing {

namespace {

// Bytes 0x80 to 0xFF of code page 437, the table a printer starts with.
const QString kPc437High = QStringLiteral(
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");

// Bytes 0x80 to 0x9F of WPC1252 (ESC t 16); 0xA0 to 0xFF are Latin-1.
const char16_t kWpc1252Low[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Good for a single read, since the result is moved out at the end. It refers to the caller's
// bytes without copying them, so they must outlive it.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}

  EscPosReading read() {
    while (at_ < bytes_.size()) step();
    // A printer holds text until it is told to print, so characters after the last feed would
    // never reach the paper.
    if (!line_.isEmpty()) problem(QStringLiteral("text left unprinted without a line feed: ") + line_);
    return std::move(out_);
  }

 private:
  // Looks ahead from the current position and gives -1 past the end. The cast keeps bytes from
  // 0x80 up positive, which the comparisons and table indexes rely on.
  int byte(qsizetype offset) const {
    const qsizetype position = at_ + offset;
    return position < bytes_.size() ? static_cast<unsigned char>(bytes_[position]) : -1;
  }
  bool has(qsizetype count) const { return at_ + count <= bytes_.size(); }
  void problem(const QString& text) { out_.problems << QStringLiteral("byte %1: %2").arg(at_).arg(text); }
  // Records a command and steps over it. The feed count is read before the position moves, while
  // byte(2) is still this command's argument. Any command other than ESC d clears the feed mark.
  void command(const QString& name, qsizetype length) {
    out_.commands << name;
    lastWasFeed_ = name.startsWith(QLatin1String("ESC d "));
    if (lastWasFeed_) fed_ = byte(2);
    at_ += length;
  }

  void step() {
    const int b = byte(0);
    if (b == 0x0A) {
      // An empty line is recorded too, so blank lines count. The style stored is the one in force
      // at the feed, so a change within the line shows only in its final state.
      out_.lines.push_back({line_, bold_, widthScale_, heightScale_, centred_});
      line_.clear();
      lastWasFeed_ = false;
      ++at_;
    } else if (b == 0x1B) {
      escape();
    } else if (b == 0x1D) {
      groupSeparator();
    } else if (b < 0x20 || b == 0x7F) {
      // Carriage returns and tabs land here as well. Only the one byte is skipped, so the text
      // after it is still read.
      problem(QStringLiteral("control byte %1 in text").arg(b, 2, 16, QLatin1Char('0')));
      ++at_;
    } else {
      character(b);
      ++at_;
    }
  }

  void character(int b) {
    if (b < 0x80) {
      line_ += QChar(b);
    } else if (codePage_ == 0) {
      // The table begins at byte 0x80, so 0x82 picks index 2, the letter é.
      line_ += kPc437High[b - 0x80];
    } else if (codePage_ == 16) {
      // Only 0x80 to 0x9F need the table: 0x80 gives 0x20AC, the euro sign, while 0xE9 is already
      // the code of é. A zero entry marks a byte without a character, which is reported and
      // replaced by U+FFFD so the line keeps its length.
      const char16_t unit = b < 0xA0 ? kWpc1252Low[b - 0x80] : char16_t(b);
      if (unit == 0) problem(QStringLiteral("byte %1 has no character in WPC1252").arg(b));
      line_ += QChar(unit == 0 ? u'\uFFFD' : unit);
    } else {
      problem(QStringLiteral("character table %1 is not known to the reader").arg(codePage_));
      line_ += QChar(u'\uFFFD');
    }
  }

  void escape() {
    if (!has(2)) return truncated("ESC");
    const int c = byte(1);
    // May be -1 when only two bytes remain; the cases that use it check the length first.
    const int n = byte(2);
    switch (c) {
      case '@':
        // Returns the style and character table to their starting values. Text already collected
        // stays pending.
        codePage_ = 0;
        bold_ = false;
        widthScale_ = heightScale_ = 1;
        centred_ = false;
        return command(QStringLiteral("ESC @"), 2);
      case '2': return command(QStringLiteral("ESC 2"), 2);
      case 't':
      case 'a':
      case 'E':
      case 'd':
      case '3':
        if (!has(3)) return truncated("ESC");
        if (c == 't') codePage_ = n;
        // The argument may be the number 1 or the digit character 1.
        if (c == 'a') centred_ = n == 1 || n == '1';
        // Only the lowest bit counts, so 1 turns bold on and 2 turns it off.
        if (c == 'E') bold_ = (n & 1) != 0;
        // Feeding prints what is pending first, so the text becomes a line here without a line
        // feed byte.
        if (c == 'd' && !line_.isEmpty()) {
          out_.lines.push_back({line_, bold_, widthScale_, heightScale_, centred_});
          line_.clear();
        }
        return command(QStringLiteral("ESC %1 %2").arg(QChar(c)).arg(n), 3);
      case 'p':
        if (!has(5)) return truncated("ESC p");
        return command(QStringLiteral("ESC p %1 %2 %3").arg(n).arg(byte(3)).arg(byte(4)), 5);
      case '*': return bitImage();
      default:
        problem(QStringLiteral("unknown command ESC %1").arg(c));
        // The length of an unknown command cannot be known, so just its two bytes are skipped and
        // any arguments are then read as ordinary input.
        at_ += 2;
    }
  }

  void groupSeparator() {
    if (!has(2)) return truncated("GS");
    const int c = byte(1);
    if (c == '!') {
      if (!has(3)) return truncated("GS !");
      // Width sits in bits 4 to 6 and height in bits 0 to 2, each stored as one less than the
      // scale: 0x10 means double width at normal height, 0x11 double both ways.
      widthScale_ = ((byte(2) >> 4) & 7) + 1;
      heightScale_ = (byte(2) & 7) + 1;
      return command(QStringLiteral("GS ! %1").arg(byte(2)), 3);
    }
    if (c == 'V') {
      if (!has(3)) return truncated("GS V");
      const int m = byte(2);
      out_.cut = true;
      // Must come before command(), which clears the feed mark. ESC d 4 directly followed by a cut
      // gives 4; with another command in between it gives 0.
      out_.linesFedBeforeCut = lastWasFeed_ ? fed_ : 0;
      // These two forms carry an extra feed byte, making them four bytes long instead of three.
      if (m == 65 || m == 66) {
        if (!has(4)) return truncated("GS V");
        return command(QStringLiteral("GS V %1 %2").arg(m).arg(byte(3)), 4);
      }
      if (m == 0 || m == 1 || m == 48 || m == 49) return command(QStringLiteral("GS V %1").arg(m), 3);
      problem(QStringLiteral("unknown cut GS V %1").arg(m));
      at_ += 3;
      return;
    }
    if (c == 'v') return rasterImage();
    problem(QStringLiteral("unknown command GS %1").arg(c));
    at_ += 2;
  }

  // The problem is noted before the position moves, so it names the byte where the command began.
  // Jumping to the end keeps the remains of the command from being read as text.
  void truncated(const char* what) {
    problem(QStringLiteral("%1 cut short").arg(QLatin1String(what)));
    at_ = bytes_.size();
  }

  // GS v 0 m xL xH yL yH, then rows of xL + 256 xH bytes, the leftmost dot the top bit.
  void rasterImage() {
    if (!has(8)) return truncated("GS v 0");
    if (byte(2) != '0') {
      problem(QStringLiteral("GS v %1 is not a raster image").arg(byte(2)));
      at_ += 3;
      return;
    }
    // Sizes come low byte first: 48 and 0 mean 48 bytes a row, which is 384 dots.
    const int rowBytes = byte(4) | (byte(5) << 8);
    const int rows = byte(6) | (byte(7) << 8);
    // Widened before multiplying, because two 16-bit sizes can overflow an int.
    if (!has(8 + qsizetype(rowBytes) * rows)) return truncated("GS v 0 data");
    QImage image(rowBytes * 8, rows, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < rowBytes * 8; ++x) {
        // Dot 10 is in byte 1 of its row under mask 0x80 >> 2, which is 0x20. A set bit is black.
        if (byte(8 + qsizetype(y) * rowBytes + x / 8) & (0x80 >> (x % 8))) image.setPixel(x, y, qRgb(0, 0, 0));
      }
    }
    if (!line_.isEmpty()) problem(QStringLiteral("an image in the middle of a text line"));
    out_.images.push_back(image);
    // Runs parallel to images and holds how many lines were finished before each one, which places
    // the image among the text.
    out_.imageAfterLine.push_back(int(out_.lines.size()));
    command(QStringLiteral("GS v 0 %1x%2").arg(rowBytes * 8).arg(rows), 8 + qsizetype(rowBytes) * rows);
  }

  // ESC * m nL nH: 8-dot modes take a byte per column, 24-dot ones three.
  void bitImage() {
    if (!has(5)) return truncated("ESC *");
    const int mode = byte(2);
    const int columns = byte(3) | (byte(4) << 8);
    // Mode 33 with 256 columns therefore has 768 data bytes after its five-byte head. The dots are
    // skipped, not decoded; just the command's name is kept.
    const int perColumn = mode >= 32 ? 3 : 1;
    if (!has(5 + qsizetype(columns) * perColumn)) return truncated("ESC * data");
    command(QStringLiteral("ESC * %1 %2").arg(mode).arg(columns), 5 + qsizetype(columns) * perColumn);
  }

  const QByteArray& bytes_;
  qsizetype at_ = 0;
  EscPosReading out_;
  QString line_;
  int codePage_ = 0;
  bool bold_ = false;
  int widthScale_ = 1;
  int heightScale_ = 1;
  bool centred_ = false;
  bool lastWasFeed_ = false;
  int fed_ = 0;
};

}  // namespace

QStringList EscPosReading::texts() const {
  QStringList texts;
  for (const EscPosPrintedLine& line : lines) texts << line.text;
  return texts;
}

// Puts the images beneath each other in printing order, aligned left, with white filling the space
// beside narrower ones.
QImage EscPosReading::stackedImages() const {
  int width = 0;
  int height = 0;
  for (const QImage& image : images) {
    width = std::max(width, image.width());
    height += image.height();
  }
  // At least one dot each way, since a painter cannot work on an empty image; without images the
  // result is a single white dot.
  QImage stacked(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  stacked.fill(Qt::white);
  QPainter painter(&stacked);
  int top = 0;
  for (const QImage& image : images) {
    painter.drawImage(0, top, image);
    top += image.height();
  }
  // The painter must let go of the image before it is returned.
  painter.end();
  return stacked;
}

EscPosReading readEscPos(const QByteArray& bytes) { return Reader(bytes).read(); }

}  // namespace morvado::testing

/*
 * Interprets an ESC/POS byte stream and draws what it would print as one image. The bytes are read
 * once from front to back: characters and bit images collect as pieces on the current line, and
 * ending a line gives its pieces their final positions. The page is created and painted after
 * that, because its height is known only when all lines have been placed. Style, centring and line
 * spacing are state that commands change for whatever follows them.
 */
#include "features/hardware/data/esc_pos_text_page.h"

#include "features/hardware/data/esc_pos_commands.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace morvado {

namespace {

// A normal line is 24 dots of character in a step of 30, which leaves 6 blank dots below it.
constexpr int kCellHeight = 24;
constexpr int kDefaultLineSpacing = 30;

struct Style {
  bool bold = false;
  int widthScale = 1;
  int heightScale = 1;
};

// One thing on a printed line: a character cell or a bit-image stripe.
struct Piece {
  int width = 0;
  int height = 0;
  // Paints the piece with its top left corner at x, y. The closures own their image by value, so a
  // piece can outlive the code that made it.
  std::function<void(QPainter&, int x, int y)> draw;
};

// Serves a single job: the position, the cut flag and the placed pieces are never reset, so each
// job needs a new instance.
class TextPrinter {
 public:
  // `charsPerLine` must not be zero, as it divides the width. 576 dots and 48 characters give
  // cells 12 dots wide; a remainder stays unused at the right edge.
  TextPrinter(int paperWidthPx, int charsPerLine) : paperWidth_(paperWidthPx), cellWidth_(paperWidthPx / charsPerLine) {
    font_.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font_.setStyleHint(QFont::Monospace);
    font_.setPixelSize(20);
    // The printer's dots are black or white.
    font_.setStyleStrategy(QFont::NoAntialias);
  }

  QImage print(const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size() && !cut_;) at = step(bytes, at);
    // Text without a closing line feed still has to be placed before the height is taken.
    if (!line_.empty()) endLine();
    // At least one dot high, since a QImage of height zero is null and cannot be painted on.
    QImage page(paperWidth_, std::max(y_, 1), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (const auto& [x, y, piece] : placed_) piece.draw(painter, x, y);
    painter.end();
    return page;
  }

 private:
  // Reading past the end gives 0, so a command cut off at the end of the job is read with zero
  // arguments instead of out of bounds.
  static int byteAt(const QByteArray& bytes, qsizetype at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0;
  }

  // Reads one character or command; gives where the next one starts.
  qsizetype step(const QByteArray& bytes, qsizetype at) {
    const char byte = bytes[at];
    if (byte == kEscPosLineFeed) {
      endLine();
      return at + 1;
    }
    if (byte == kEscPosEscape) return escape(bytes, at);
    if (byte == kEscPosGroup) return groupSeparator(bytes, at);
    // Control bytes that are not handled above are skipped without taking up a cell.
    if (static_cast<unsigned char>(byte) >= 0x20) addCharacter(byte);
    return at + 1;
  }

  // Each case returns the offset after its command and arguments. A wrong length would make
  // argument bytes print as text, so a command with arguments needs its own case: the default
  // skips just two bytes.
  qsizetype escape(const QByteArray& bytes, qsizetype at) {
    const int command = byteAt(bytes, at + 1);
    const int argument = byteAt(bytes, at + 2);
    switch (command) {
      case '@':
        style_ = {};
        centred_ = false;
        lineSpacing_ = kDefaultLineSpacing;
        return at + 2;
      case 'a': centred_ = argument == 1; return at + 3;
      // The character table is skipped, because glyphs are drawn from Latin-1 whatever table is
      // chosen.
      case 't': return at + 3;
      case 'E': style_.bold = argument & 1; return at + 3;
      case '2': lineSpacing_ = kDefaultLineSpacing; return at + 2;
      case '3': lineSpacing_ = argument; return at + 3;
      case 'd':
        // Pending text is placed first, then the feed is added: three lines at spacing 30 move the
        // position down by 90 dots.
        if (!line_.empty()) endLine();
        y_ += argument * lineSpacing_;
        return at + 3;
      case '*': return bitImage(bytes, at);
      default: return at + 2;
    }
  }

  qsizetype groupSeparator(const QByteArray& bytes, qsizetype at) {
    const int command = byteAt(bytes, at + 1);
    if (command == '!') {
      const int size = byteAt(bytes, at + 2);
      style_.widthScale = ((size >> 4) & 7) + 1;
      style_.heightScale = (size & 7) + 1;
      return at + 3;
    }
    if (command == 'V') {
      cut_ = true;
      // Jumping to the end drops whatever follows the cut.
      return bytes.size();
    }
    if (command == 'v') return rasterImage(bytes, at);
    return at + 2;
  }

  // GS v 0 m xL xH yL yH and the rows: a line drawn as a picture, as wide as its bytes.
  qsizetype rasterImage(const QByteArray& bytes, qsizetype at) {
    // Sizes come low byte first: 48 and 0 mean 48 bytes a row, which is 384 dots.
    const int rowBytes = byteAt(bytes, at + 4) | (byteAt(bytes, at + 5) << 8);
    const int rows = byteAt(bytes, at + 6) | (byteAt(bytes, at + 7) << 8);
    const qsizetype data = at + 8;
    QImage image(rowBytes * 8, rows, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < rowBytes * 8; ++x) {
        // The highest bit is the leftmost dot of its byte. Missing data reads as 0 and stays
        // white.
        if (byteAt(bytes, data + qsizetype(y) * rowBytes + x / 8) & (0x80 >> (x % 8))) image.setPixel(x, y, qRgb(0, 0, 0));
      }
    }
    // The picture takes its own vertical space from the left edge, so text still waiting must be
    // placed above it first.
    if (!line_.empty()) endLine();
    placed_.push_back({0, y_, {image.width(), image.height(), [image](QPainter& painter, int x, int y) {
                                 painter.drawImage(x, y, image);
                               }}});
    // Moves by the picture's height alone, without line spacing, so pictures sent in strips join
    // without a gap.
    y_ += image.height();
    return data + qsizetype(rowBytes) * rows;
  }

  // ESC * m nL nH and the columns: 24-dot modes take 3 bytes a column, 8-dot ones 1.
  qsizetype bitImage(const QByteArray& bytes, qsizetype at) {
    const int mode = byteAt(bytes, at + 2);
    const int columns = byteAt(bytes, at + 3) | (byteAt(bytes, at + 4) << 8);
    const int bytesPerColumn = mode >= 32 ? 3 : 1;
    const qsizetype data = at + 5;
    QImage stripe(columns, bytesPerColumn * 8, QImage::Format_RGB32);
    stripe.fill(Qt::white);
    for (int x = 0; x < columns; ++x) {
      for (int group = 0; group < bytesPerColumn; ++group) {
        const int bits = byteAt(bytes, data + qsizetype(x) * bytesPerColumn + group);
        for (int bit = 0; bit < 8; ++bit) {
          // Bits run downwards with the highest on top: in the second byte of a column, bit index
          // 0 is row 8.
          if (bits & (0x80 >> bit)) stripe.setPixel(x, group * 8 + bit, qRgb(0, 0, 0));
        }
      }
    }
    // A stripe joins the line as a character does, so it is centred and wrapped with it. With line
    // spacing set to 24 or less, 24-dot stripes on successive lines touch.
    add({stripe.width(), stripe.height(), [stripe](QPainter& painter, int x, int y) { painter.drawImage(x, y, stripe); }});
    return data + qsizetype(columns) * bytesPerColumn;
  }

  // Each character is drawn once per style and then copied: a receipt repeats few characters many times.
  void addCharacter(char byte) {
    const Style style = style_;
    const int key = (static_cast<unsigned char>(byte) << 8) | (style.bold ? 0x80 : 0) | (style.widthScale << 3) |
                    style.heightScale;
    auto found = glyphs_.find(key);
    if (found == glyphs_.end()) found = glyphs_.emplace(key, drawGlyph(byte, style)).first;
    // QImage shares its pixels between copies, so capturing the glyph in every closure stays
    // cheap.
    const QImage glyph = found->second;
    add({glyph.width(), glyph.height(), [glyph](QPainter& painter, int x, int y) { painter.drawImage(x, y, glyph); }});
  }

  QImage drawGlyph(char byte, const Style& style) const {
    QImage glyph(cellWidth_ * style.widthScale, kCellHeight * style.heightScale, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    QFont font = font_;
    font.setBold(style.bold);
    QPainter painter(&glyph);
    // The character is laid out in a normal cell and the painter stretches it, so double width
    // widens the same letter instead of choosing a larger font.
    painter.scale(style.widthScale, style.heightScale);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, cellWidth_, kCellHeight), Qt::AlignCenter, QString(QChar::fromLatin1(byte)));
    painter.end();
    return glyph;
  }

  // A line that is full prints, and the rest goes on the next, as the printer does.
  void add(Piece piece) {
    // The check for an empty line lets a piece wider than the paper through; otherwise it would
    // first print a blank line. With 12-dot cells on 576 dots, the 49th character wraps.
    if (!line_.empty() && lineWidth_ + piece.width > paperWidth_) endLine();
    lineWidth_ += piece.width;
    line_.push_back(std::move(piece));
  }

  // Pieces share the line's top edge, and the tallest one sets the step if it exceeds the spacing:
  // double height moves 48 dots, not 30. An empty line still moves by the spacing.
  void endLine() {
    int height = 0;
    int x = centred_ ? std::max(0, (paperWidth_ - lineWidth_) / 2) : 0;
    for (Piece& piece : line_) {
      height = std::max(height, piece.height);
      placed_.push_back({x, y_, std::move(piece)});
      x += placed_.back().piece.width;
    }
    y_ += std::max(lineSpacing_, height);
    line_.clear();
    lineWidth_ = 0;
  }

  struct Placed {
    int x;
    int y;
    Piece piece;
  };

  const int paperWidth_;
  const int cellWidth_;
  QFont font_;
  Style style_;
  bool centred_ = false;
  int lineSpacing_ = kDefaultLineSpacing;
  bool cut_ = false;
  // Pieces of the line being filled; `lineWidth_` is the sum of their widths and must be changed
  // together with it.
  std::vector<Piece> line_;
  int lineWidth_ = 0;
  std::vector<Placed> placed_;
  int y_ = 0;
  std::map<int, QImage> glyphs_;
};

}  // namespace

QImage drawEscPosTextPage(const QByteArray& bytes, int paperWidthPx, int charsPerLine) {
  return TextPrinter(paperWidthPx, charsPerLine).print(bytes);
}

}  // namespace morvado

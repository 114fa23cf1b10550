/*
 * Shows suggested pictures as a row of clickable tiles and fetches the image for each. setState
 * throws the old row away and builds a new one, so a change of selection or theme also arrives as
 * new tiles. Bundled pictures are read at once, while remote ones are downloaded by a spawned task
 * that hands its result to the tile later. A null image means failure throughout: the loaders
 * return it instead of throwing, and the tile answers it with a placeholder icon.
 */
#include "features/inventory/presentation/item_image_suggestion_strip.h"

#include "core/logging/app_log.h"
#include "core/services/http_client.h"
#include "core/utils/background.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/inventory/data/item_image_catalog.h"
#include "features/inventory/data/item_image_storage.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr double kTileRadius = 10;
constexpr int kLabelHeight = 18;
constexpr int kBrokenIconSide = 28;
constexpr auto kPictureLimit = std::chrono::seconds(15);

// Reads from Qt's resource system: "a/b.png" is opened as ":/a/b.png". A path that cannot be
// opened gives a null image, which setPicture shows as broken.
QImage assetPicture(const QString& assetPath) {
  QFile file(QStringLiteral(":/") + assetPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ItemImageStorage::decode(file.readAll());
}

// The arguments are taken by value because the coroutine can outlive the caller's variables. A
// wrong scheme, a status other than 200 and an exception all end in a null image.
Task<QImage> downloadPicture(std::shared_ptr<HttpClient> http, QString address) {
  const QUrl url(address);
  const QString scheme = url.scheme().toLower();
  if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) co_return QImage();
  try {
    HttpResponse answer = co_await http->send(
        {.url = url, .timeout = kPictureLimit, .maxBodyBytes = ItemImageStorage::kMaxDownloadBytes});
    if (answer.status != 200) co_return QImage();
    // Awaiting inside the try, rather than passing the task on, lets the handler below also catch
    // a failure in decoding. The lambda owns the bytes, since the response belongs to this block.
    co_return co_await runInBackground([bytes = std::move(answer.body)] { return ItemImageStorage::decode(bytes); });
  } catch (...) {
    AppLog::w(QStringLiteral("Suggested picture failed to load"), std::current_exception());
  }
  co_return QImage();
}

// The strip as the item editor shows it: its own height at the top of the page.
const ShotRegistration kStripShot{"item-image-suggestions", [](ProviderContainer& container) -> QWidget* {
                                    auto* page = new QWidget;
                                    auto* layout = new QVBoxLayout(page);
                                    auto* strip = new ItemImageSuggestionStrip(container, page);
                                    std::vector<ItemImageSuggestion> offered = ItemImageCatalog::suggestionsFor(
                                        QStringLiteral("Butter masala dosa"), QStringLiteral("Breakfast"));
                                    // Has neither an asset nor an address, so the shot also shows
                                    // the broken-picture tile.
                                    offered.push_back({.id = QStringLiteral("remote_1"),
                                                       .label = QStringLiteral("Missing picture"),
                                                       .assetPath = std::nullopt,
                                                       .imageUrl = std::nullopt,
                                                       .keywords = {}});
                                    // Taken before setState, because the list is moved away in the
                                    // same initialiser.
                                    const QString selected = offered.front().selectionKey();
                                    strip->setState({.suggestions = std::move(offered),
                                                     .selectedKey = selected,
                                                     .onPick = {},
                                                     .dark = AppTheme::isDarkAt(strip)});
                                    layout->addWidget(strip);
                                    layout->addStretch();
                                    return page;
                                  }};

}  // namespace

ItemImageSuggestionTile::ItemImageSuggestionTile(ItemImageSuggestion suggestion, bool selected, bool dark,
                                                 std::function<void(const ItemImageSuggestion&)> onPick,
                                                 QWidget* parent)
    : QFrame(parent),
      suggestion_(std::move(suggestion)),
      selected_(selected),
      dark_(dark),
      onPick_(std::move(onPick)) {
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  setToolTip(suggestion_.label);
}

// Before the first call picture_ is null and broken_ is false, so only the label and border are
// painted. That keeps a picture still loading distinct from one that failed.
void ItemImageSuggestionTile::setPicture(const QImage& picture) {
  picture_ = picture;
  broken_ = picture.isNull();
  update();
}

void ItemImageSuggestionTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPick_) {
    onPick_(suggestion_);
  }
}

void ItemImageSuggestionTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // A pen is centred on its path, so the outline moves in by half the border: 1.25 when selected,
  // 0.5 otherwise. Without this the outer half of the stroke would fall outside the widget.
  const double inset = borderWidth() / 2;
  const QRectF outline = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QPainterPath clip;
  clip.addRoundedRect(outline, kTileRadius, kTileRadius);
  painter.save();
  painter.setClipPath(clip);
  const QRect pictureArea(0, 0, width(), height() - kLabelHeight);
  const QColor primary = AppTheme::primaryFor(dark_);
  if (!picture_.isNull()) {
    // Scales the picture to cover the area and centres it, cutting what sticks out. In the 84 by
    // 66 area a 200 by 100 picture becomes 132 by 66 and starts at x = -24, losing 24 pixels on
    // each side.
    const QSize shown = picture_.size().scaled(pictureArea.size(), Qt::KeepAspectRatioByExpanding);
    painter.save();
    // Intersecting keeps the rounded corners, which a plain clip would replace. The inner save and
    // restore lift this limit again, because the label is painted below the picture area.
    painter.setClipRect(pictureArea, Qt::IntersectClip);
    painter.drawImage(QRect(QPoint((pictureArea.width() - shown.width()) / 2,
                                   (pictureArea.height() - shown.height()) / 2),
                            shown),
                      picture_);
    painter.restore();
  } else if (broken_) {
    QColor faint = primary;
    faint.setAlphaF(0.08F);
    painter.fillRect(pictureArea, faint);
    const QPixmap icon = materialIcon(QStringLiteral("image"), kBrokenIconSide, IconStyle::outlined, primary)
                             .pixmap(QSize(kBrokenIconSide, kBrokenIconSide), devicePixelRatioF());
    painter.drawPixmap(QRect((pictureArea.width() - kBrokenIconSide) / 2,
                             (pictureArea.height() - kBrokenIconSide) / 2, kBrokenIconSide, kBrokenIconSide),
                       icon);
  }
  const QRect labelArea(4, height() - kLabelHeight, width() - 8, kLabelHeight);
  painter.setPen(palette().color(QPalette::WindowText));
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.drawText(labelArea, Qt::AlignCenter,
                   QFontMetrics(font).elidedText(suggestion_.label, Qt::ElideRight, labelArea.width()));
  // Drops the rounded clip before the border is drawn. The clip runs along the middle of the
  // border, so it would cut away the outer half of the stroke.
  painter.restore();
  QPen border(selected_ ? primary : (dark_ ? QColor(0x55, 0x55, 0x55) : QColor(0xCC, 0xCC, 0xCC)));
  border.setWidthF(borderWidth());
  painter.setPen(border);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(outline, kTileRadius, kTileRadius);
}

ItemImageSuggestionStrip::ItemImageSuggestionStrip(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* title = new QLabel(QStringLiteral("Suggested images"), this);
  setTextStyle(title, TextStyle::labelLarge);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* hint = new QLabel(QStringLiteral("Tap a thumbnail — matched from product name (online + offline catalog)."),
                          this);
  setTextStyle(hint, TextStyle::bodySmall);
  hint->setWordWrap(true);
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->setWidgetResizable(true);
  auto* rowHolder = new QWidget(scroller);
  row_ = new QHBoxLayout(rowHolder);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(kTileGap);
  scroller->setWidget(rowHolder);
  // Leaves room for the horizontal scroll bar below the tiles, so it does not take height from
  // them when it appears.
  scroller->setFixedHeight(kRowHeight + scroller->horizontalScrollBar()->sizeHint().height());
  column->addWidget(title);
  column->addWidget(hint);
  column->addWidget(scroller);
  setVisible(false);
}

void ItemImageSuggestionStrip::setState(ItemImageSuggestionStripState state) {
  // takeAt only removes the entry from the layout; the tile would live on as a child of the row's
  // widget, so both are deleted. The stretch at the end has no widget, and deleting null does
  // nothing.
  while (QLayoutItem* item = row_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  setVisible(!state.suggestions.empty());
  for (ItemImageSuggestion& suggestion : state.suggestions) {
    // Compared before the suggestion is moved into the tile; after that it is read back through
    // tile->suggestion().
    const bool selected = state.selectedKey && *state.selectedKey == suggestion.selectionKey();
    auto* tile = new ItemImageSuggestionTile(std::move(suggestion), selected, state.dark, state.onPick,
                                             row_->parentWidget());
    row_->addWidget(tile);
    if (tile->suggestion().isRemote()) {
      loadRemote(tile);
    } else if (tile->suggestion().assetPath) {
      tile->setPicture(assetPicture(*tile->suggestion().assetPath));
    } else {
      tile->setPicture(QImage());
    }
  }
  // Takes up the spare width, so a few tiles stay together at the left instead of spreading out.
  row_->addStretch(1);
}

std::vector<ItemImageSuggestionTile*> ItemImageSuggestionStrip::tiles() const {
  std::vector<ItemImageSuggestionTile*> shown;
  for (int i = 0; i < row_->count(); ++i) {
    // The trailing stretch has a null widget, which the cast passes on as null, so three tiles
    // come back from a layout of four entries.
    if (auto* tile = dynamic_cast<ItemImageSuggestionTile*>(row_->itemAt(i)->widget())) shown.push_back(tile);
  }
  return shown;
}

// Expects a tile whose suggestion has an imageUrl, which is dereferenced without a check.
void ItemImageSuggestionStrip::loadRemote(ItemImageSuggestionTile* tile) {
  // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
  // while captures would die with the temporary lambda at the first suspension.
  spawn([](std::shared_ptr<HttpClient> http, QPointer<ItemImageSuggestionTile> target, QString url) -> Task<void> {
    const QImage picture = co_await downloadPicture(http, url);
    // A later setState may have deleted the tile during the download; the picture is then dropped.
    if (target) target->setPicture(picture);
  }(container_.read(httpClientProvider), QPointer(tile), *tile->suggestion().imageUrl));
}

}  // namespace morvado

// An item's picture from the editor to the screens: stored at the save, shown
// in the products table and on the register's card, and removed from the
// picture store once the item lets go of it, never while the item still
// points to it.
#include "features/billing/presentation/item_grid.h"
#include "features/billing/presentation/item_grid_model.h"
#include "features/inventory/data/item_image_storage.h"
#include "features/inventory/presentation/item_editor.h"
#include "features/inventory/presentation/item_image_suggestion_strip.h"
#include "features/inventory/presentation/items_screen.h"
#include "stock_screen_fixture.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QListView>
#include <QPushButton>

namespace morvado::testing {
namespace {

// Named like nothing in the offline picture catalogue, so no picture is matched on its own.
const QString kPlainName = QStringLiteral("Zqx Bracket");

// Bounds instead of equality with (255, 0, 0) leave room for small colour shifts when the picture
// is scaled or stored again.
bool isRed(const QColor& colour) { return colour.red() > 200 && colour.green() < 70 && colour.blue() < 70; }

class ItemPicturesTest : public StockScreenTest {
 protected:
  // Writes a plain red picture outside the picture store. One flat colour means that a single
  // pixel is enough to tell whether the picture was drawn.
  QString pictureFile(const QString& name) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = folder.path() + u'/' + name;
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
  }
  std::shared_ptr<ItemImageStorage> store() { return container.read(itemImageStorageProvider); }
  QStringList storedFiles() { return QDir(store()->folder()).entryList(QDir::Files); }
  // An item whose picture is already in the store, as an earlier save left it.
  std::int64_t itemWithStoredPicture(std::int64_t category, const QString& code) {
    // The code names the source file as well, so items with different codes start from different
    // files.
    const std::optional<QString> stored = await(store()->saveImageFile(pictureFile(code + ".png"), code));
    EXPECT_TRUE(stored.has_value());
    const std::int64_t id = addItem({.name = kPlainName, .price = 40, .code = code, .categoryId = category});
    // Sets the path directly on the row, so the editor under test has no part in the setup.
    await(db->update(db->items(), ItemsCompanion{.imagePath = stored}, db->items().id.equals(id)));
    return id;
  }
  ItemEditor* editor(const Item& item) {
    auto* shown = new ItemEditor(container, {.item = item, .wholesalePrice = std::nullopt, .presets = {}}, &host);
    shown->show();
    return shown;
  }
};

TEST_F(ItemPicturesTest, APictureSavedInTheEditorShowsInTheTableAndOnTheCard) {
  const std::int64_t tools = addCategory("Tools");
  const std::int64_t id = addItem({.name = kPlainName, .price = 400, .code = "ZQX-1", .categoryId = tools});
  ItemEditor* dialog = editor(item(id));
  // The categories load after show(); waiting until the item's own one is selected keeps the save
  // from running on a half-filled form.
  ASSERT_EVENTUALLY_EQ(dialog->categoryBox()->currentText(), "Tools");
  dialog->usePictureFile(pictureFile("picked.png"));
  dialog->save();
  // A save runs asynchronously and hides the dialog when it succeeds, so the row is read after
  // that.
  ASSERT_EVENTUALLY(!dialog->isVisible());
  const std::optional<QString> stored = item(id).imagePath;
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(store()->holds(*stored)) << stored->toStdString();
  // The stored name is built from the item's code and an underscore, not from the picked file's
  // name: picked.png becomes ZQX-1_ and a rest that is left open here.
  EXPECT_TRUE(QFileInfo(*stored).fileName().startsWith("ZQX-1_"));

  auto* screen = new ItemsScreen(
      container, [](const QString&) {}, &host);
  screen->resize(1200, 700);
  screen->show();
  QTableView* table = screen->table();
  // The model is tested for null first, because the table may not have one yet on the early polls.
  ASSERT_EVENTUALLY(table->model() && table->model()->rowCount() == 1);
  const QPoint picture = table->visualRect(table->model()->index(0, 0)).center();
  // The first paint asks for the picture; it is drawn once read.
  ASSERT_EVENTUALLY(isRed(table->viewport()->grab().toImage().pixelColor(picture)));

  QWidget window;
  window.resize(700, 600);
  auto* grid = new ItemGrid(container, &window);
  grid->resize(700, 600);
  window.show();
  ASSERT_EVENTUALLY_EQ(grid->shownItems().size(), 1u);
  QListView* cards = grid->cards();
  const QRectF card = cards->visualRect(cards->model()->index(0, 0));
  // Asks the card's delegate where it puts the picture, using the same font metrics, so the
  // sampled pixel follows the card's layout instead of a fixed offset.
  const QPoint middle = ItemCardDelegate::pictureArea(card, QFontMetrics(cards->font())).center().toPoint();
  // The first paint asks for the picture; it is drawn once read.
  ASSERT_EVENTUALLY(isRed(cards->viewport()->grab().toImage().pixelColor(middle)));
}

TEST_F(ItemPicturesTest, RemovingThePictureRemovesItsFileUnlessAnotherItemUsesIt) {
  const std::int64_t tools = addCategory("Tools");
  const std::int64_t id = itemWithStoredPicture(tools, "ZQX-2");
  const QString file = *item(id).imagePath;
  ItemEditor* dialog = editor(item(id));
  ASSERT_EVENTUALLY_EQ(dialog->categoryBox()->currentText(), "Tools");
  ASSERT_TRUE(dialog->removePictureButton()->isEnabled());
  dialog->removePictureButton()->click();
  // The button goes off at once, while the row and the file are looked at after the save.
  EXPECT_FALSE(dialog->removePictureButton()->isEnabled());
  dialog->save();
  ASSERT_EVENTUALLY(!dialog->isVisible());
  EXPECT_EQ(item(id).imagePath, std::nullopt);
  // Waited for separately, since the file may go a little later than the dialog closes.
  ASSERT_EVENTUALLY(!QFile::exists(file));

  // A file two items point to stays for the one that keeps it.
  const std::int64_t first = itemWithStoredPicture(tools, "ZQX-3");
  const QString shared = *item(first).imagePath;
  const std::int64_t second = addItem({.name = kPlainName, .price = 40, .code = "ZQX-4", .categoryId = tools});
  // Both rows now hold the same path, so the file has a second user when the first item drops it.
  await(db->update(db->items(), ItemsCompanion{.imagePath = std::optional<QString>(shared)},
                   db->items().id.equals(second)));
  ItemEditor* again = editor(item(first));
  ASSERT_EVENTUALLY_EQ(again->categoryBox()->currentText(), "Tools");
  again->removePictureButton()->click();
  again->save();
  ASSERT_EVENTUALLY(!again->isVisible());
  EXPECT_EQ(item(first).imagePath, std::nullopt);
  // The save touches the first item's row alone; the second still points to the shared file, which
  // is why the file has to stay.
  EXPECT_EQ(item(second).imagePath, shared);
  EXPECT_TRUE(QFile::exists(shared));
}

TEST_F(ItemPicturesTest, AFailedSaveKeepsTheOldPictureAndLeavesNoNewFile) {
  const std::int64_t tools = addCategory("Tools");
  const std::int64_t id = itemWithStoredPicture(tools, "ZQX-5");
  const QString old = *item(id).imagePath;
  // Makes updates of items fail inside the database, so the save breaks at the write and not at a
  // form check. It has to come after itemWithStoredPicture, which updates the row itself.
  await(db->customStatement(
      "CREATE TRIGGER refuse_item BEFORE UPDATE ON items BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  ItemEditor* dialog = editor(item(id));
  ASSERT_EVENTUALLY_EQ(dialog->categoryBox()->currentText(), "Tools");
  dialog->usePictureFile(pictureFile("replacement.png"));
  dialog->save();
  // The prefix is enough here; the rest of the message carries the database's own text.
  ASSERT_EVENTUALLY(snackBarText().startsWith("Save failed: "));
  EXPECT_FALSE(dialog->isSaving());
  EXPECT_TRUE(dialog->isVisible());
  // The row must still name the old file and that file must still exist: removing it before the
  // write succeeded would leave the item pointing at nothing.
  EXPECT_EQ(item(id).imagePath, old);
  EXPECT_TRUE(QFile::exists(old));
  // Comparing the whole folder listing shows that no copy of replacement.png stays behind. The
  // removal may come after the message, so it is polled.
  ASSERT_EVENTUALLY_EQ(storedFiles(), QStringList{QFileInfo(old).fileName()});
}

TEST_F(ItemPicturesTest, ASuggestionTheDialogInstalledGoesWhenTheDialogIsCancelled) {
  const std::int64_t tools = addCategory("Tools");
  // This name has suggestions in the offline catalogue, unlike kPlainName, so the strip appears
  // without further input.
  const std::int64_t id = addItem({.name = "Masala dosa", .price = 60, .code = "DOSA", .categoryId = tools});
  ItemEditor* dialog = editor(item(id));
  ASSERT_EVENTUALLY(dialog->suggestionStrip()->isVisible());
  ASSERT_FALSE(dialog->suggestionStrip()->tiles().empty());
  dialog->pickSuggestion(dialog->suggestionStrip()->tiles().front()->suggestion());
  // Picking installs the suggested picture as a file in the store, which takes time; picture()
  // gets its value once that is done.
  ASSERT_EVENTUALLY(dialog->picture().has_value());
  // Copied now, because the dialog is deleted before the path is checked again.
  const QString installed = *dialog->picture();
  EXPECT_TRUE(store()->holds(installed));
  // The tile is marked although the dialog now holds a store path, so the selection is traced back
  // to the suggestion it came from.
  ASSERT_EVENTUALLY(dialog->suggestionStrip()->tiles().front()->isSelected());
  dialog->reject();
  // Deleting the dialog right after the cancel checks that the cleanup doesn't depend on the
  // dialog staying alive.
  delete dialog;
  // The installed file existed before any save, so cancelling has to leave the row as it was and
  // take the file away.
  EXPECT_EQ(item(id).imagePath, std::nullopt);
  ASSERT_EVENTUALLY(!QFile::exists(installed));
}

}  // namespace
}  // namespace morvado::testing

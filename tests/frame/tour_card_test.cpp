#include "core/onboarding/spotlight_tour.h"
#include "core/onboarding/spotlight_tour_overlay.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

// Each step in turn on one overlay, as the shell shows them (filled while
// hidden, then shown): a card must take the height of its own texts, not
// keep that of the step before.
TEST(TourCard, EveryStepShowsItsWholeTitleAndBody) {
  for (const bool customersVisible : {true, false}) {
    QWidget window;
    window.resize(1200, 700);
    auto* overlay = new SpotlightTourOverlay(&window);
    overlay->setGeometry(window.rect());
    overlay->hide();
    window.show();
    const auto steps = buildSpotlightTourSteps(customersVisible);
    const QRect target(16, 120, 168, 44);
    for (int index = 0; index < static_cast<int>(steps.size()); ++index) {
      SCOPED_TRACE(steps[index].shownTitle().toStdString());
      overlay->hide();
      overlay->showStep(steps[index], index, static_cast<int>(steps.size()), target, Qt::blue);
      overlay->show();
      const QWidget* card = overlay->card();
      EXPECT_GE(card->height(), card->heightForWidth(card->width()));
      for (const QLabel* label : card->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        EXPECT_TRUE(card->rect().contains(label->geometry())) << label->text().toStdString();
        if (label->wordWrap()) EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
      }
      for (const QPushButton* button : card->findChildren<QPushButton*>()) {
        EXPECT_TRUE(card->rect().contains(button->geometry())) << button->text().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace morvado

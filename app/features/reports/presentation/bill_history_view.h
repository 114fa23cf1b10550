// The reports screen's bill history: every bill ever recorded, live and archived, voided ones included, newest
// first, 100 to a page, whatever the reports' range. A row (or its "View") opens the bill's lines, from where an
// owner or admin voids it. The page is read again each time the view is reloaded; Refresh and a void go back to
// the first page.
//
//   auto* history = new BillHistoryView(container, [screen] { screen->refresh(); }, parent);
//   history->reload();
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/reports/data/bill_history_page.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QTableWidget;
class QVBoxLayout;

namespace morvado {

class BillHistoryView : public QWidget {
 public:
  // `voided`: a bill was voided from here; the screen reloads every report.
  BillHistoryView(ProviderContainer& container, std::function<void()> voided, QWidget* parent = nullptr);

  // The page shown (or being read), zero-based.
  int page() const { return page_; }
  // The page the next reload reads.
  void setPage(int page);
  void showPage(int page);
  void reload();
  // True once the latest read has been shown.
  bool loaded() const { return loaded_; }
  // The bills' table; none while reading, on an error or when the page holds no bills.
  QTableWidget* table() const { return table_; }

 private:
  static Task<void> load(QPointer<BillHistoryView> view, ProviderContainer* container, int page, int generation);
  void showLoaded(const BillHistoryPage& shown);
  void showFailure(const QString& error);
  void replaceContent(QWidget* content);
  QWidget* headerOf(const BillHistoryPage& shown, QWidget* parent);
  QWidget* tableOf(const BillHistoryPage& shown, QWidget* parent);
  QWidget* paginationOf(const BillHistoryPage& shown, QWidget* parent);

  ProviderContainer& container_;
  std::function<void()> voided_;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
  QTableWidget* table_ = nullptr;
  int page_ = 0;
  int generation_ = 0;
  bool loaded_ = false;
};

}  // namespace morvado

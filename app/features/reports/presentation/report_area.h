// One result of the reports screen in its own area: a progress indicator while
// its query runs, "Error: " and the error's text when it failed, else what the
// card builds from the result. A newer load replaces an older one, whose result
// is then dropped when it comes.
//
//   area->load(BillStorageQueries::tenderBreakdown(db, range), [](const std::vector<TenderTotal>& rows) {
//     return buildBreakdown(rows);
//   });
#pragma once

#include "core/logging/error_text.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace morvado {

class ReportArea : public QWidget {
 public:
  enum class State { waiting, failed, shown };

  // `errorPrefix`: what stands before the error's text.
  explicit ReportArea(QString name, QWidget* parent = nullptr, QString errorPrefix = QStringLiteral("Error: "));

  template <class T>
  void load(Task<T> task, std::function<QWidget*(const T&)> build) {
    showWaiting();
    spawn(settle(this, ++generation_, std::move(task), std::move(build)));
  }

  State state() const { return state_; }
  QString errorText() const { return error_; }

 private:
  template <class T>
  static Task<void> settle(QPointer<ReportArea> area, int generation, Task<T> task,
                           std::function<QWidget*(const T&)> build) {
    std::exception_ptr failure;
    try {
      const T value = co_await std::move(task);
      if (area && area->generation_ == generation) area->show(build(value));
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    if (area && area->generation_ == generation) area->showFailure(morvado::errorText(failure));
  }

  void showWaiting();
  void show(QWidget* content);
  void showFailure(const QString& error);
  void replace(QWidget* content);

  QString errorPrefix_;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
  State state_ = State::waiting;
  QString error_;
  int generation_ = 0;
};

}  // namespace morvado

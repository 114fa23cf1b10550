// The input of one receipt column title. Leaving it or pressing Enter commits
// the trimmed text; an empty title commits nothing. A title stored meanwhile
// (the trimmed commit, a change elsewhere) replaces the text unless the text
// already reads so, so a title being typed is never overwritten by its own value.
#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

namespace morvado {

class ReceiptColumnNameField : public QLineEdit {
  Q_OBJECT

 public:
  using Commit = std::function<void(const QString&)>;

  ReceiptColumnNameField(const QString& label, const QString& value, Commit commit, QWidget* parent = nullptr);

  // The title now stored.
  void setValue(const QString& value);
  const QString& label() const { return label_; }

 private:
  void commitText();

  QString label_;
  QString value_;
  Commit commit_;
};

}  // namespace morvado

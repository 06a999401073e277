// The form and the controls as the program's platform had them, on Qt
// Widgets.
//
// TForm: a top-level window whose client area scrolls when it becomes smaller
// than the controls (automatic scrolling), with the designed position and
// outer size, and the font given as a character height in pixels. TEdit: a
// single-line box with no length limit of its own, that selects its whole
// text when the keyboard brings the focus to it, shows no selection without
// the focus, and moves the caret with all four arrow keys. TButton: a
// push button that is neither default nor cancel button, runs on Space and on
// Enter only while it has the focus, is drawn as the default button while it
// has the focus, and passes the focus on with the arrow keys.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QString>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace platform {

class TForm : public QScrollArea {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);

  // The font as the form description gives it: the height of the
  // characters in pixels (written negative, -14).
  void SetFontHeight(int height);

  // Widens each label of the canvas whose text, in its font, is wider than
  // its designed width, and draws its characters closer together where it
  // would still run under the next box (platform/label_fit.h); done when the
  // form is first shown and again when its font changes.
  void FitLabels();

  // Whether a move or resize of the window is still taken as the window
  // manager's answer to the place asked for, and corrected: from the first
  // showing until the short follow-up after framing is over, or ends early.
  // Afterwards the window is the user's to move.
  bool FollowsWindowManager() const;

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FocusChanged(QWidget* old_widget, QWidget* now);
  void EnterFirstControl();
  void ScrollInView(QWidget* control);
  void PlaceOnScreen();

  bool entered_ = false;
  // The size and place the description gives, the frame included: taken
  // when the form is first shown, applied again once the window manager has
  // framed the window (Qt knows the frame only then).
  bool shown_ = false;
  bool framed_ = false;
  QSize outer_size_;
  QPoint designed_place_;
  QMargins placed_with_;
  // The client area last asked for. For a short while after the window is
  // framed, a different answer from the window manager is corrected.
  QRect requested_;
  QElapsedTimer following_;
  bool followed_up_ = false;  // ended early, or seen to be over
  int corrections_ = 0;
  static constexpr int kMaxCorrections = 2;
  static constexpr qint64 kFollowMs = 3000;
};

class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent = nullptr);

  // Sets the text as a program does: the caret goes to the start, so that a
  // text longer than the box shows its beginning.
  void SetText(const QString& text);

  // Why the box last received the focus.
  Qt::FocusReason LastFocusReason() const { return last_focus_reason_; }

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void HideInactiveSelection();
  bool adjusting_palette_ = false;
  Qt::FocusReason last_focus_reason_ = Qt::OtherFocusReason;
};

class TButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// The texts, as UTF-8, of the boxes of `form` named `names`, in that order.
// A name that no box of the form has (a form that does not match its
// description) throws std::logic_error, which a click shows as an unexpected
// error.
template <std::size_t N>
std::array<QByteArray, N> BoxTextsUtf8(const QWidget& form, const std::array<std::string_view, N>& names) {
  std::array<QByteArray, N> texts;
  for (std::size_t i = 0; i < N; ++i) {
    const auto* box = form.findChild<const QLineEdit*>(
        QString::fromLatin1(names[i].data(), static_cast<qsizetype>(names[i].size())));
    if (box == nullptr) throw std::logic_error("a box of the form description is missing");
    texts[i] = box->text().toUtf8();
  }
  return texts;
}

}  // namespace platform

#include "platform/qt/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QWindow>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/label_fit.h"
#include "platform/window_rules.h"

namespace platform {
namespace {

// Names of the form description's own properties.
constexpr const char kFontHeight[] = "fontHeight";
constexpr const char kLeft[] = "left";
constexpr const char kTop[] = "top";
// A label's width as designed, kept on it when it is first fitted.
constexpr const char kDesignedWidth[] = "designedWidth";

constexpr const char* kSansSerifFallbacks[] = {"Microsoft Sans Serif", "Arial", "Liberation Sans",
                                               "Nimbus Sans", "Helvetica"};

}  // namespace

TForm::TForm(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setFocusPolicy(Qt::NoFocus);
  horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
  verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  // The canvas grows with the window; below its minimum size the scroll bars
  // show what is hidden.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(qApp, &QApplication::focusChanged, this, &TForm::FocusChanged);
}

void TForm::SetFontHeight(int height) {
  if (height == 0) return;
  QFont f = font();
  // Where the designed face is missing, the closest sans-serif face stands
  // in: first faces of about the same widths, then any sans-serif face.
  QStringList families = f.families();
  for (const char* fallback : kSansSerifFallbacks) {
    if (!families.contains(QLatin1String(fallback))) families.append(QLatin1String(fallback));
  }
  f.setFamilies(families);
  f.setStyleHint(QFont::SansSerif);
  // A negative height is the height of the characters alone, the one form
  // the description uses; a positive one is taken as the same.
  f.setPixelSize(std::abs(height));
  setFont(f);
}

void TForm::FitLabels() {
  QWidget* canvas = widget();
  if (canvas == nullptr) return;
  const QList<QLabel*> labels = canvas->findChildren<QLabel*>();
  for (QLabel* label : labels) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
    QVariant designed = label->property(kDesignedWidth);
    if (!designed.isValid()) {
      designed = label->width();
      label->setProperty(kDesignedWidth, designed);
    }
    // The room up to the next box or button on the label's rows.
    const QRect r = label->geometry();
    int room = std::numeric_limits<int>::max();
    for (QWidget* other : canvas->findChildren<QWidget*>()) {
      if (qobject_cast<QLineEdit*>(other) == nullptr && qobject_cast<QAbstractButton*>(other) == nullptr) continue;
      const QRect o = other->geometry();
      if (o.top() <= r.bottom() && o.bottom() >= r.top() && o.left() > r.left()) {
        room = std::min(room, o.left() - r.left());
      }
    }
    // Layout and fonts are in the same device-independent pixels at any
    // scale. The label's font is the canvas's, its characters drawn closer
    // together where the text would run under the next box.
    QFont font = canvas->font();
    const int text = QFontMetrics(font).horizontalAdvance(label->text());
    const int tightening = LabelTightening(text, kLabelTextMargin, room, static_cast<int>(label->text().size()),
                                           kLabelMostTightening);
    if (tightening > 0 || label->testAttribute(Qt::WA_SetFont)) {
      font.setLetterSpacing(QFont::AbsoluteSpacing, -tightening);
      label->setFont(font);
    }
    const int shown = label->fontMetrics().horizontalAdvance(label->text());
    label->resize(FittedLabelWidth(designed.toInt(), shown, kLabelTextMargin), label->height());
  }
}

void TForm::changeEvent(QEvent* event) {
  QScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange && shown_) FitLabels();
}

bool TForm::event(QEvent* event) {
  if (event->type() == QEvent::DynamicPropertyChange) {
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
    if (name == kFontHeight) {
      SetFontHeight(property(kFontHeight).toInt());
    } else if (name == kLeft || name == kTop) {
      move(property(kLeft).toInt(), property(kTop).toInt());
    }
  } else if (event->type() == QEvent::WindowActivate && !entered_) {
    // Queued, so that it runs after the activation has given the focus.
    QTimer::singleShot(0, this, &TForm::EnterFirstControl);
  }
  return QScrollArea::event(event);
}

void TForm::showEvent(QShowEvent* event) {
  if (!shown_ && !event->spontaneous()) {
    shown_ = true;
    outer_size_ = size();
    designed_place_ = pos();
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    FitLabels();
    PlaceOnScreen();
  }
  QScrollArea::showEvent(event);
}

namespace {
// Within a pixel: at a fractional scale, places and sizes are rounded on
// their way from screen pixels.
bool Near(QPoint a, QPoint b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; }
bool Near(QSize a, QSize b) { return Near(QPoint(a.width(), a.height()), QPoint(b.width(), b.height())); }
}  // namespace

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  QWindow* window = windowHandle();
  if (watched != window) return QScrollArea::eventFilter(watched, event);
  if (framed_ && following_.hasExpired(kFollowMs)) {
    // Over, however long ago nothing happened to the window: this event,
    // the user's move perhaps, is not acted on.
    followed_up_ = true;
    window->removeEventFilter(this);
    return QScrollArea::eventFilter(watched, event);
  }
  const bool normal = (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
  bool done = false;
  if (!framed_ && event->type() == QEvent::Expose && window->isExposed() && normal) {
    // Mapped, so framed by the window manager if it draws frames.
    framed_ = true;
    following_.start();
    if (window->frameMargins() != placed_with_) PlaceOnScreen();
  } else if (framed_ && normal && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    // Asked again once the form itself has taken this answer in (after this
    // filter): until then it still holds the place it asked for, and a
    // request for that place would change nothing.
    if (window->frameMargins() != placed_with_) {
      // The frame came later than the first frame drawn.
      QMetaObject::invokeMethod(this, &TForm::PlaceOnScreen, Qt::QueuedConnection);
    } else if (!Near(window->geometry().size(), requested_.size())) {
      done = true;  // resized since: no longer the window manager's answer
    } else if (!Near(window->geometry().topLeft(), requested_.topLeft())) {
      // The size asked for, at another place: a request the window manager
      // had while still mapping the window lost its place (openbox, under
      // load). Asked again, a bounded number of times.
      ++corrections_;
      QMetaObject::invokeMethod(this, &TForm::PlaceOnScreen, Qt::QueuedConnection);
    }
  }
  if (framed_ && (done || corrections_ >= kMaxCorrections)) {
    // From here on the window is the user's to move.
    followed_up_ = true;
    window->removeEventFilter(this);
  }
  return QScrollArea::eventFilter(watched, event);
}

bool TForm::FollowsWindowManager() const {
  return shown_ && !followed_up_ && !(framed_ && following_.hasExpired(kFollowMs));
}

void TForm::PlaceOnScreen() {
  // The outer size, frame included, is the designed one, and the client area
  // what the frame leaves; the designed place is kept where the window fits
  // on the screen, else the window is moved (and cut to the screen's size)
  // into the screen's available area.
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  const QRect available = screen()->availableGeometry();
  const ScreenRect placed = platform::PlaceOnScreen(
      ScreenRect{designed_place_.x(), designed_place_.y(), outer_size_.width(), outer_size_.height()},
      ScreenRect{available.x(), available.y(), available.width(), available.height()});
  const QRect outer(placed.left, placed.top, placed.width, placed.height);
  placed_with_ = frame;
  requested_ = QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), outer.size().shrunkBy(frame));
  resize(requested_.size());
  move(outer.topLeft());
}

void TForm::EnterFirstControl() {
  if (entered_ || !isActiveWindow()) return;
  entered_ = true;
  // With no active control, the focus goes to the first control in tab order,
  // as if the keyboard had brought it there.
  QWidget* current = QApplication::focusWidget();
  if (current == nullptr || current == this || !isAncestorOf(current)) {
    QWidget* first = nextInFocusChain();
    while (first != this && (first->focusPolicy() & Qt::TabFocus) == 0) first = first->nextInFocusChain();
    if (first != this) first->setFocus(Qt::TabFocusReason);
    return;
  }
  // The activation itself placed the focus: entered as from the keyboard,
  // unless a click placed it.
  if (auto* edit = qobject_cast<TEdit*>(current);
      edit != nullptr && edit->LastFocusReason() != Qt::MouseFocusReason) {
    edit->selectAll();
  }
}

void TForm::FocusChanged(QWidget* /*old_widget*/, QWidget* now) {
  if (now != nullptr && widget() != nullptr && widget()->isAncestorOf(now)) ScrollInView(now);
}

bool TForm::focusNextPrevChild(bool next) {
  // The focus change itself scrolls the new control into view, whole; the
  // scroll area's own rule would only bring the text caret into view.
  return QWidget::focusNextPrevChild(next);
}

void TForm::ScrollInView(QWidget* control) {
  // The whole control, with no margin: the scroll position moves as little
  // as it must, and a control larger than the view shows its top-left part.
  const QRect r(control->mapTo(widget(), QPoint(0, 0)), control->size());
  const auto bring = [](QScrollBar* bar, int start, int length, int view) {
    bar->setValue(ScrollToShow(bar->value(), start, length, view));
  };
  bring(horizontalScrollBar(), r.x(), r.width(), viewport()->width());
  bring(verticalScrollBar(), r.y(), r.height(), viewport()->height());
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  // No length limit of the box's own (Qt's default would cut at 32767).
  setMaxLength(std::numeric_limits<int>::max());
  HideInactiveSelection();
}

void TEdit::SetText(const QString& text) {
  setText(text);
  setCursorPosition(0);
}

void TEdit::focusInEvent(QFocusEvent* event) {
  last_focus_reason_ = event->reason();
  QLineEdit::focusInEvent(event);
  switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      // From the keyboard: the whole text, so that typing replaces it.
      selectAll();
      break;
    case Qt::MouseFocusReason:
      // From a click: nothing; the click places the caret.
      deselect();
      break;
    default:
      // The window was activated again: the selection is as it was.
      break;
  }
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  // Up and Down move the caret as Left and Right do, as the system's
  // single-line boxes have it (with Shift they extend the selection).
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    QKeyEvent sideways(event->type(), event->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right, event->modifiers(),
                       event->nativeScanCode(), event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                       event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QLineEdit::keyPressEvent(&sideways);
    event->setAccepted(sideways.isAccepted());
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !adjusting_palette_) HideInactiveSelection();
}

void TEdit::HideInactiveSelection() {
  // A box without the focus keeps its selection but does not show it: in an
  // inactive window the selection is drawn in the box's own colours. (When
  // the focus moves to another control, the box drops its selection.)
  adjusting_palette_ = true;
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
  setPalette(p);
  adjusting_palette_ = false;
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter runs the button only when neither Shift, Ctrl nor Alt is down;
      // each key-down counts, a held key repeats the command.
      if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        click();
      }
      event->accept();
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      focusNextPrevChild(true);
      event->accept();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      focusNextPrevChild(false);
      event->accept();
      return;
    case Qt::Key_Escape:
      // Not the cancel button.
      event->ignore();
      return;
    default:
      QPushButton::keyPressEvent(event);  // Space presses on key down and clicks on release
  }
}

void TButton::focusInEvent(QFocusEvent* event) {
  // Drawn as the default button while it has the focus; it never becomes the
  // default button of the window.
  setDefault(true);
  QPushButton::focusInEvent(event);
}

void TButton::focusOutEvent(QFocusEvent* event) {
  setDefault(false);
  QPushButton::focusOutEvent(event);
}

}  // namespace platform

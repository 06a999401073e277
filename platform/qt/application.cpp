#include "platform/qt/application.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

#include "numeric/errors.h"
#include "system/decimal_separator.h"

namespace platform {
namespace {

// Qt keeps a reference to the count and the vector for the application's
// whole life.
int g_qt_argc = 1;
char* g_qt_argv[] = {nullptr, nullptr};

char** QtArguments(char* program_name) {
  g_qt_argv[0] = program_name;
  return g_qt_argv;
}

// The icon "MAINICON" at the size title bars and task switchers show, from
// its 48-pixel rendition when the program carries one: whole, its 256 x 256
// pixels would be decoded (about a millisecond) and sent to the window system
// at every start. The formats are named: the resources' names have no
// suffix to guess from.
QIcon WindowIcon() {
  constexpr int kSide = 48;
  QImageReader small(QStringLiteral(":/MAINICON-48"), "png");
  if (const QImage image = small.read(); image.size() == QSize(kSide, kSide)) return QIcon(QPixmap::fromImage(image));
  QImageReader reader(QStringLiteral(":/MAINICON"), "png");
  reader.setScaledSize(QSize(kSide, kSide));
  const QImage image = reader.read();
  return image.isNull() ? QIcon(QStringLiteral(":/MAINICON")) : QIcon(QPixmap::fromImage(image));
}

// Puts the message into a read-only view in place of the box's label, sized
// to the text: as wide as its longest line up to a limit, wrapped at word
// boundaries and inside a word longer than a line, and scrolled when even
// wrapped it is higher than the screen allows. The label alone would cut a
// long word at the box's edge.
void ShowWrappedText(QMessageBox& box, const QString& text) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  const int index = grid == nullptr || label == nullptr ? -1 : grid->indexOf(label);
  if (index < 0) return;  // the box's own label shows the text
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(index, &row, &column, &rows, &columns);

  auto* view = new QTextEdit(&box);
  view->setObjectName(QStringLiteral("message"));
  view->setReadOnly(true);
  view->setAcceptRichText(false);
  view->setFrameShape(QFrame::NoFrame);
  view->setFocusPolicy(Qt::ClickFocus);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Drawn on the box's own colour, as a label is.
  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, box.palette().color(QPalette::Window));
  view->setPalette(palette);
  view->setPlainText(text);
  view->setAccessibleName(text);

  label->hide();
  grid->addWidget(view, row, column, rows, columns);

  // The box is at most as wide as Qt lets a message box grow on this screen;
  // the text gets what the icon and the margins leave of that.
  const QRect available = box.screen()->availableGeometry();
  const int box_limit = available.width() <= 1024 ? available.width() : std::min(available.width() - 480, 1000);
  view->setFixedSize(0, 0);
  grid->activate();
  const int around = grid->totalMinimumSize().width();
  const int max_width = std::max(120, box_limit - around - 16);
  const int max_height = std::max(available.height() / 2, available.height() - 240);
  // The same layout as the view's, at a width of our choosing.
  const std::unique_ptr<QTextDocument> measure(view->document()->clone());
  measure->setTextWidth(-1);
  const int width = std::min(max_width, static_cast<int>(std::ceil(measure->size().width())));
  measure->setTextWidth(width);
  const int height = static_cast<int>(std::ceil(measure->size().height()));
  if (height <= max_height) {
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFixedSize(width, height);
  } else {
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setFixedSize(std::min(width + bar, max_width), max_height);
  }
}

// Shows `box` until it is closed: while it is open every other window of the
// program is blocked, and afterwards the window that was active is active
// again.
void ExecRestoringActiveWindow(QMessageBox& box) {
  QPointer<QWidget> previous = QApplication::activeWindow();
  box.exec();
  if (QWidget* window = previous.data(); window != nullptr && window->isVisible()) {
    window->activateWindow();
  }
}

}  // namespace

void PrepareErrorBox(QMessageBox& box, const ErrorBox& content) {
  box.setIcon(content.icon);
  box.setWindowTitle(content.title);
  box.setTextFormat(Qt::PlainText);  // a box's text is shown as typed, never as markup
  box.setText(content.text);
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  // The button shows its text alone, whatever the desktop theme puts on it.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());
  box.setWindowModality(Qt::ApplicationModal);
  // A title bar with the system menu and the close box only. (Set after the
  // modality, which would drop the customisation.)
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowCloseButtonHint);
  ShowWrappedText(box, content.text);
}

char DecimalSeparator() { return Application()->DecimalSeparator(); }

QString TitleFromProgramPath(const QString& path, const QLocale& locale) {
  const auto view = [](const QString& text) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
  };
  const LowerCase lower = [&locale, &view](std::u16string_view text) {
    const QString lowered = locale.toLower(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    return std::u16string(view(lowered));
  };
  return QString::fromStdU16String(platform::TitleFromProgramPath(view(path), lower));
}

TApplication::TApplication(char* program_name)
    : QApplication(g_qt_argc, QtArguments(program_name)),
      title_(TitleFromProgramPath(applicationFilePath(), QLocale::system())),
      separator_(&diedre::system::ReadUserSeparator) {
  LoadToolkitTranslations(QLocale::system());
  setWindowIcon(WindowIcon());
  setDesktopFileName(QStringLiteral("diedre"));
  out_of_memory_ = BoxFor(QString::fromUtf8(numeric::messages::kOutOfMemory.data(),
                                            static_cast<qsizetype>(numeric::messages::kOutOfMemory.size())));
}

void TApplication::PrepareOutOfMemoryBox() {
  if (out_of_memory_box_ != nullptr) return;
  auto box = std::make_unique<QMessageBox>();
  PrepareErrorBox(*box, out_of_memory_);
  out_of_memory_box_ = std::move(box);
}

bool TApplication::LoadToolkitTranslations(const QLocale& locale) {
  if (toolkit_translator_ != nullptr) {
    removeTranslator(toolkit_translator_.get());
    toolkit_translator_.reset();
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  installTranslator(translator.get());
  toolkit_translator_ = std::move(translator);
  return true;
}

TApplication::~TApplication() { forms_.clear(); }

TApplication* Application() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

void TApplication::ShowMainForm(StartRequest request) {
  QWidget* form = MainForm();
  if (form == nullptr) return;
  switch (request) {
    case StartRequest::kMaximized:
      form->showMaximized();
      break;
    case StartRequest::kMinimizedNoActivate:
      // A minimised entry that does not take the activation; restoring it
      // shows the form in its normal state.
      form->setAttribute(Qt::WA_ShowWithoutActivating);
      form->showMinimized();
      break;
    case StartRequest::kNormal:
      form->show();
      break;
  }
}

int TApplication::Run(StartRequest request) {
  QWidget* form = MainForm();
  if (form == nullptr) return 0;
  // Closing the main form, the program's only window, ends the loop.
  ShowMainForm(request);
  return exec();
}

bool TApplication::event(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) {
    // The system's settings changed (whichever): the number format is read
    // again for the user's default locale.
    separator_.SettingsChanged();
  }
  return QApplication::event(event);
}

void TApplication::ShowException(const numeric::EError& error) {
  ShowMessageText(QString::fromStdString(error.Message()));
}

ErrorBox TApplication::BoxFor(const QString& message) const {
  const std::string utf8 = message.toStdString();
  return ErrorBox{QString::fromStdString(numeric::DisplayText(utf8)), title_, QMessageBox::Critical};
}

void TApplication::ShowMessageText(const QString& message) {
  const ErrorBox box = BoxFor(message);
  if (error_display_) {
    error_display_(box);
  } else {
    ShowErrorBox(box);
  }
}

void TApplication::ShowOutOfMemory() noexcept {
  try {
    if (error_display_) {
      error_display_(out_of_memory_);
      return;
    }
    // Made before the first command ran; made here, if it must be, when
    // memory ran out before that.
    PrepareOutOfMemoryBox();
    ExecRestoringActiveWindow(*out_of_memory_box_);
  } catch (...) {
    // Not even the prepared box could be shown: the window stays as it was.
  }
}

void TApplication::ShowUnexpectedError() {
  ShowMessageText(QString::fromUtf8(numeric::messages::kUnexpectedError.data(),
                                    static_cast<qsizetype>(numeric::messages::kUnexpectedError.size())));
}

void TApplication::ShowErrorBox(const ErrorBox& box) {
  // Owned by the application, not by a form.
  QMessageBox message;
  PrepareErrorBox(message, box);
  ExecRestoringActiveWindow(message);
}

}  // namespace platform

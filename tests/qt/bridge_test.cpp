// The bridge from a handler to the error display: whatever a handler throws
// ends in a message box and never reaches Qt's event dispatch, and memory
// running out is shown without a single allocation on our side.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "numeric/errors.h"
#include "numeric/extended.h"
#include "platform/qt/application.h"
#include "platform/qt/events.h"
#include "support/messages.h"

// Every allocation of the process, the toolkit's included, passes through
// these while `g_counting` is set.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void Count() {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}

// Counts the allocations made while it lives.
class AllocationCounter {
 public:
  AllocationCounter() {
    g_allocations = 0;
    g_counting = true;
  }
  ~AllocationCounter() { g_counting = false; }
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  long Count() const { return g_allocations.load(); }
};
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
  Count();
  return __libc_realloc(block, size);
}
}

class BridgeTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  // First: it needs an application in which no command has run yet.
  void outOfMemoryBoxMadeForFirstCommand();
  void errors_data();
  void errors();
  void outOfMemoryAllocatesNothing();
  void outOfMemoryBox();
  void counterSeesAllocations();

 private:
  platform::ErrorBox seen_;
  int shown_ = 0;
};

void BridgeTest::init() {
  seen_ = {};
  shown_ = 0;
  // Assigning the box's strings shares them: the recorder allocates nothing.
  platform::Application()->SetErrorDisplay([this](const platform::ErrorBox& box) {
    seen_ = box;
    ++shown_;
  });
}

void BridgeTest::cleanup() { platform::Application()->SetErrorDisplay({}); }

void BridgeTest::outOfMemoryBoxMadeForFirstCommand() {
  platform::TApplication* app = platform::Application();
  // Not at start-up: it would delay the first frame.
  QVERIFY(!app->OutOfMemoryBoxReady());
  bool ready_in_handler = false;
  platform::Guarded([app, &ready_in_handler] { ready_in_handler = app->OutOfMemoryBoxReady(); });
  // Already there while the first command runs, before it can use up memory.
  QVERIFY(ready_in_handler);
  QCOMPARE(shown_, 0);
}

namespace {
enum class Thrown { kConvert, kOverflow, kRuntime, kLogic, kInteger, kBadAlloc, kNothing };

void Throw(Thrown what) {
  switch (what) {
    case Thrown::kConvert:
      throw numeric::EConvertError(test_messages::NotAFloat("x"), 1, 1);
    case Thrown::kOverflow:
      throw numeric::EOverflow();
    case Thrown::kRuntime:
      throw std::runtime_error("vector::_M_range_check");
    case Thrown::kLogic:
      throw std::logic_error("basic_string: construction from null is not valid");
    case Thrown::kInteger:
      throw 42;
    case Thrown::kBadAlloc:
      throw std::bad_alloc();
    case Thrown::kNothing:
      return;
  }
}
}  // namespace

void BridgeTest::errors_data() {
  QTest::addColumn<int>("thrown");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("shown");
  using test_messages::Shown;
  const QString internal = QString::fromStdString(Shown(test_messages::kUnexpectedError));
  QTest::newRow("rejected text") << int(Thrown::kConvert)
                                 << QString::fromStdString(Shown(test_messages::NotAFloat("x"))) << 1;
  QTest::newRow("overflow") << int(Thrown::kOverflow)
                            << QString::fromStdString(Shown(test_messages::kOverflow)) << 1;
  QTest::newRow("standard runtime error") << int(Thrown::kRuntime) << internal << 1;
  QTest::newRow("standard logic error") << int(Thrown::kLogic) << internal << 1;
  QTest::newRow("not an exception class") << int(Thrown::kInteger) << internal << 1;
  QTest::newRow("out of memory") << int(Thrown::kBadAlloc)
                                 << QString::fromStdString(Shown(test_messages::kOutOfMemory)) << 1;
  QTest::newRow("no error") << int(Thrown::kNothing) << "" << 0;
}

void BridgeTest::errors() {
  QFETCH(int, thrown);
  QFETCH(QString, text);
  QFETCH(int, shown);
  platform::Guarded([thrown] { Throw(static_cast<Thrown>(thrown)); });
  QCOMPARE(shown_, shown);
  QCOMPARE(seen_.text, text);
  if (shown > 0) {
    QCOMPARE(seen_.title, platform::Application()->Title());
    QCOMPARE(seen_.icon, QMessageBox::Critical);
  }
  QVERIFY(numeric::AtStartupSettings());
}

namespace {
// Memory runs out: counting starts once the exception object exists (the
// run-time library takes the memory for it before it is made).
struct CountedBadAlloc : std::bad_alloc {
  CountedBadAlloc() {
    g_allocations = 0;
    g_counting = true;
  }
};
}  // namespace

void BridgeTest::outOfMemoryAllocatesNothing() {
  platform::Guarded([] { throw CountedBadAlloc(); });
  g_counting = false;
  const long allocations = g_allocations.load();
  QCOMPARE(shown_, 1);
  QCOMPARE(seen_.text, QString::fromStdString(test_messages::Shown(test_messages::kOutOfMemory)));
  QCOMPARE(allocations, 0L);
}

void BridgeTest::outOfMemoryBox() {
  platform::Application()->SetErrorDisplay({});  // the real box, made beforehand
  struct Seen {
    QMessageBox* box = nullptr;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool button_has_icon = true;
  };
  const auto show_once = [] {
    Seen seen;
    QTimer::singleShot(0, [&seen] {
      seen.box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (seen.box == nullptr) return;
      seen.text = seen.box->text();
      seen.title = seen.box->windowTitle();
      seen.icon = seen.box->icon();
      if (QAbstractButton* ok = seen.box->button(QMessageBox::Ok)) seen.button_has_icon = !ok->icon().isNull();
      QTest::keyClick(seen.box, Qt::Key_Return);
    });
    QTimer::singleShot(10000, [] {
      if (QWidget* open = QApplication::activeModalWidget()) open->close();
    });
    platform::Guarded([] { throw std::bad_alloc(); });
    return seen;
  };
  const Seen first = show_once();
  QVERIFY(first.box != nullptr);
  QCOMPARE(first.text, QString::fromStdString(test_messages::Shown(test_messages::kOutOfMemory)));
  QCOMPARE(first.title, platform::Application()->Title());
  QCOMPARE(first.icon, QMessageBox::Critical);
  QVERIFY(!first.button_has_icon);
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  // The same box each time: it was made before memory ran out.
  const Seen second = show_once();
  QCOMPARE(second.box, first.box);
  QCOMPARE(second.text, first.text);
}

void BridgeTest::counterSeesAllocations() {
  // The counter itself works: a string that must allocate is seen.
  long allocations = 0;
  {
    AllocationCounter counter;
    QString grown(100, u'x');
    grown.append(QString(100, u'y'));
    allocations = counter.Count();
  }
  QVERIFY(allocations > 0);
}

int main(int /*argc*/, char** argv) {
  numeric::LoadStartupSettings();
  platform::TApplication application(argv[0]);
  BridgeTest test;
  return QTest::qExec(&test);
}

#include "bridge_test.moc"

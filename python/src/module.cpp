// diedre._diedre: the library's interface for Python.
//
// The Python side (diedre/__init__.py) turns what the caller gives into twelve
// one-dimensional numpy arrays, one per coordinate; this side reads them where
// they stand (a float64 column is passed to the batch as a strided view, with
// no copy), runs the batch without the GIL and builds the results.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "diedre/diedre.h"

namespace py = pybind11;
namespace api = diedre::api;

namespace {

constexpr std::size_t kCount = api::kCoordinates;
constexpr const char* kNames[kCount] = {"xa", "ya", "za", "xb", "yb", "zb",
                                        "xc", "yc", "zc", "xs", "ys", "zs"};
// The companion's most worker threads.
constexpr unsigned kMaxThreads = 64;
// Rows converted to text and computed at a time when texts are read or
// written: the memory for texts stays that of one block, whatever the count.
constexpr std::size_t kBlockRows = std::size_t{1} << 16;

// ---- Errors ------------------------------------------------------------------

PyObject* g_error = nullptr;                     // diedre.Error
std::array<PyObject*, 4> g_kind_errors{};        // one per api::ErrorKind

PyObject* ErrorClass(api::ErrorKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < g_kind_errors.size() ? g_kind_errors[i] : g_error;
}

// A text from the library as a Python str: it is UTF-8; a byte that would not
// be is shown as U+FFFD rather than lost with the whole message.
py::str Utf8(std::string_view text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

// ---- The decimal separator and the threads -----------------------------------

// The companion's default separator: the user's regional one by the
// programs' rule, read without touching the process's locale.
char DefaultSeparator() { return api::DefaultDecimalSeparator(); }

char Separator(const py::handle& decimal) {
  if (decimal.is_none()) return DefaultSeparator();
  if (!PyUnicode_Check(decimal.ptr())) {
    throw py::type_error("decimal : un caractère est attendu, par exemple '.' ou ',', pas " +
                         std::string(Py_TYPE(decimal.ptr())->tp_name));
  }
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(decimal.ptr(), &size);
  if (text == nullptr) throw py::error_already_set();
  if (size != 1 || !api::IsUsableDecimalSeparator(text[0])) {
    throw py::value_error(
        "decimal : un seul caractère ASCII visible est attendu, autre que « ; », un chiffre, "
        "« + », « - », « e » ou « E »");
  }
  return text[0];
}

unsigned Threads(const py::handle& threads) {
  if (threads.is_none()) return 0;
  if (PyBool_Check(threads.ptr()) || !PyIndex_Check(threads.ptr())) {
    throw py::type_error("threads : un nombre entier de 1 à 64 est attendu, ou None");
  }
  const long long n = PyLong_AsLongLong(py::reinterpret_steal<py::object>(PyNumber_Index(threads.ptr())).ptr());
  if (n == -1 && PyErr_Occurred()) PyErr_Clear();
  if (n < 1 || n > static_cast<long long>(kMaxThreads)) {
    throw py::value_error("threads : de 1 à 64 fils de calcul, ou None pour le nombre par défaut");
  }
  return static_cast<unsigned>(n);
}

// ---- Coordinates as texts -------------------------------------------------------

// A number as the library reads one: the shortest text that reads back as the
// same double, with the separator in place of '.'.
void AppendNumber(double value, char separator, std::string& out) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  for (char* p = buf; p != r.ptr; ++p) {
    if (*p == '.') *p = separator;
  }
  out.append(buf, r.ptr);
}

// A Python str as UTF-8; the characters that stand for bytes that were not
// UTF-8 (the surrogateescape error handler, as os.fsdecode makes them) become
// those bytes again, so that the window's reading sees what was read. A lone
// surrogate of another kind stays a sequence that is not UTF-8, which the
// window refuses as it refuses any such text.
void AppendStr(PyObject* s, std::string& out) {
  Py_ssize_t size = 0;
  if (const char* text = PyUnicode_AsUTF8AndSize(s, &size)) {
    out.append(text, static_cast<std::size_t>(size));
    return;
  }
  PyErr_Clear();
  PyObject* bytes = PyUnicode_AsEncodedString(s, "utf-8", "surrogateescape");
  if (bytes == nullptr) {
    PyErr_Clear();
    bytes = PyUnicode_AsEncodedString(s, "utf-8", "surrogatepass");
  }
  if (bytes == nullptr) throw py::error_already_set();
  out.append(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
  Py_DECREF(bytes);
}

std::string TypeName(PyObject* o) { return Py_TYPE(o)->tp_name; }

// What one coordinate given as a Python object is.
struct Coordinate {
  bool is_number = false;
  double number = 0;  // when is_number
  std::string text;   // otherwise: the UTF-8 text (or raw bytes)
};

// 2^53: every integer up to it in magnitude is a double exactly.
constexpr long long kExactIntegers = 9007199254740992LL;

// A coordinate from a Python object: a float or an int that a double holds
// exactly is a number; a str, bytes, or any other int (as its decimal digits)
// a text; a numpy scalar or any object with __float__ a number. `where` names
// the coordinate in the message of a TypeError.
Coordinate ReadCoordinate(PyObject* o, const std::string& where) {
  Coordinate c;
  if (o == Py_None) {
    throw py::type_error(where + " : None n'est pas une coordonnée (un nombre ou un texte est attendu)");
  }
  if (PyBool_Check(o)) {
    throw py::type_error(where + " : un booléen n'est pas une coordonnée (un nombre ou un texte est attendu)");
  }
  if (PyFloat_Check(o)) {
    c.is_number = true;
    c.number = PyFloat_AS_DOUBLE(o);
    return c;
  }
  if (PyUnicode_Check(o)) {
    AppendStr(o, c.text);
    return c;
  }
  if (PyBytes_Check(o)) {
    c.text.assign(PyBytes_AS_STRING(o), static_cast<std::size_t>(PyBytes_GET_SIZE(o)));
    return c;
  }
  if (PyByteArray_Check(o)) {
    c.text.assign(PyByteArray_AS_STRING(o), static_cast<std::size_t>(PyByteArray_GET_SIZE(o)));
    return c;
  }
  if (PyLong_Check(o) || (PyIndex_Check(o) && !PyFloat_Check(o))) {
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(o));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow == 0 && v >= -kExactIntegers && v <= kExactIntegers) {
      c.is_number = true;
      c.number = static_cast<double>(v);
    } else {
      c.text = py::str(index).cast<std::string>();  // every digit, as typed
    }
    return c;
  }
  if (Py_TYPE(o)->tp_as_number != nullptr && Py_TYPE(o)->tp_as_number->nb_float != nullptr) {
    const double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    c.is_number = true;
    c.number = v;
    return c;
  }
  throw py::type_error(where + " : " + TypeName(o) +
                       " n'est pas une coordonnée (un nombre ou un texte est attendu)");
}

// Twelve coordinates from angle()'s arguments: twelve values, or one
// sequence of twelve.
std::array<Coordinate, kCount> ReadCase(const py::tuple& args, const char* function) {
  py::object items = args;
  if (args.size() == 1 && !PyUnicode_Check(args[0].ptr()) && !PyBytes_Check(args[0].ptr()) &&
      PySequence_Check(args[0].ptr())) {
    items = py::reinterpret_steal<py::object>(PySequence_Tuple(args[0].ptr()));
    if (!items) throw py::error_already_set();
  }
  const auto t = py::reinterpret_borrow<py::tuple>(items);
  if (t.size() != kCount) {
    throw py::type_error(std::string(function) +
                         "() attend douze coordonnées (xa, ya, za, xb, yb, zb, xc, yc, zc, xs, ys, zs), "
                         "ou une suite de douze : " +
                         std::to_string(t.size()) + (t.size() == 1 ? " donnée" : " données"));
  }
  std::array<Coordinate, kCount> out;
  for (std::size_t k = 0; k < kCount; ++k) out[k] = ReadCoordinate(t[k].ptr(), kNames[k]);
  return out;
}

// The result of one case, computed without the GIL.
template <class F>
auto OneCase(const std::array<Coordinate, kCount>& coordinates, char separator, F&& compute) {
  const bool numbers = std::all_of(coordinates.begin(), coordinates.end(),
                                   [](const Coordinate& c) { return c.is_number; });
  if (numbers) {
    api::Numbers n;
    for (std::size_t k = 0; k < kCount; ++k) n[k] = coordinates[k].number;
    py::gil_scoped_release unlocked;
    return compute(n, separator);
  }
  // Texts, with any number among them written as the library writes it.
  std::array<std::string, kCount> written;
  api::Texts texts;
  for (std::size_t k = 0; k < kCount; ++k) {
    if (coordinates[k].is_number) {
      AppendNumber(coordinates[k].number, separator, written[k]);
      texts[k] = written[k];
    } else {
      texts[k] = coordinates[k].text;
    }
  }
  py::gil_scoped_release unlocked;
  return compute(texts, separator);
}

double Angle(const py::tuple& args, const py::object& decimal) {
  const char separator = Separator(decimal);
  const auto coordinates = ReadCase(args, "angle");
  return OneCase(coordinates, separator, [](const auto& c, char sep) {
    if constexpr (std::is_same_v<std::decay_t<decltype(c)>, api::Numbers>) {
      (void)sep;
      return api::Angle(c);
    } else {
      return api::Angle(c, sep);
    }
  });
}

py::str AngleText(const py::tuple& args, const py::object& decimal) {
  const char separator = Separator(decimal);
  const auto coordinates = ReadCase(args, "angle_text");
  const std::string text =
      OneCase(coordinates, separator, [](const auto& c, char sep) { return api::AngleText(c, sep); });
  return Utf8(text);
}

// ---- Batches ---------------------------------------------------------------------

// One coordinate's column: a one-dimensional numpy array, read where it stands.
struct Column {
  enum Type { kDouble, kUnicode, kBytes, kObject } type = kDouble;
  py::array array;  // keeps the data alive
  const char* data = nullptr;
  std::ptrdiff_t stride = 0;  // bytes
  std::size_t itemsize = 0;
};

// The Python side has already made every numeric column float64, native and
// aligned; what is left is checked again here.
Column MakeColumn(std::size_t k, py::handle h, std::size_t rows) {
  if (!py::isinstance<py::array>(h)) throw py::type_error(std::string("colonne ") + kNames[k] + " : un tableau numpy est attendu");
  auto a = py::reinterpret_borrow<py::array>(h);
  if (a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != rows) {
    throw py::value_error(std::string("colonne ") + kNames[k] + " : " + std::to_string(rows) +
                          " valeurs sont attendues, sur une dimension");
  }
  const char kind = a.dtype().kind();
  Column c;
  c.array = a;
  c.data = static_cast<const char*>(a.data());
  c.stride = a.strides(0);
  c.itemsize = static_cast<std::size_t>(a.itemsize());
  switch (kind) {
    case 'f':
      if (c.itemsize != sizeof(double) || !a.dtype().attr("isnative").cast<bool>() ||
          c.stride % static_cast<std::ptrdiff_t>(sizeof(double)) != 0 ||
          reinterpret_cast<std::uintptr_t>(c.data) % alignof(double) != 0) {
        throw py::type_error(std::string("colonne ") + kNames[k] + " : float64 natif et aligné attendu");
      }
      c.type = Column::kDouble;
      break;
    case 'U': c.type = Column::kUnicode; break;
    case 'S': c.type = Column::kBytes; break;
    case 'O': c.type = Column::kObject; break;
    default:
      throw py::type_error(std::string("colonne ") + kNames[k] + " : le type " +
                           py::str(a.dtype()).cast<std::string>() +
                           " n'est pas une coordonnée (des nombres ou des textes sont attendus)");
  }
  return c;
}

// The most bytes WriteCell writes for one cell of a column (not an object
// one): a UCS4 character is at most four bytes of UTF-8.
std::size_t MaxCellBytes(const Column& c) {
  switch (c.type) {
    case Column::kDouble: return 32;
    case Column::kBytes:
    case Column::kUnicode: return c.itemsize;
    case Column::kObject: break;
  }
  return 0;
}

#if defined(__SSE2__)
// `count` UCS4 characters at `p` written at `out` as bytes when all are
// ASCII: returns the end of the text, its trailing NUL characters left out;
// null when one is not ASCII (nothing is then to be taken from `out`).
char* NarrowAscii(const char* p, std::size_t count, char* out) {
  const __m128i high = _mm_set1_epi32(~0x7F);
  const __m128i zero = _mm_setzero_si128();
  std::size_t length = 0;
  std::size_t j = 0;
  for (; j + 4 <= count; j += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * j));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, high), zero)) != 0xFFFF) return nullptr;
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, zero), zero);
    const int four = _mm_cvtsi128_si32(bytes);
    std::memcpy(out + j, &four, 4);
    const unsigned nonzero = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero))) & 0xFFFFu;
    if (nonzero != 0) length = j + (31 - static_cast<std::size_t>(__builtin_clz(nonzero))) / 4 + 1;
  }
  for (; j < count; ++j) {
    std::uint32_t u;
    std::memcpy(&u, p + 4 * j, 4);
    if (u >= 0x80) return nullptr;
    out[j] = static_cast<char>(u);
    if (u != 0) length = j + 1;
  }
  return out + length;
}
#endif

// Writes row i of a column (not an object one) as text at `out`; returns
// the end of what it wrote.
char* WriteCell(const Column& c, std::size_t i, char separator, char* out) {
  const char* p = c.data + static_cast<std::ptrdiff_t>(i) * c.stride;
  switch (c.type) {
    case Column::kDouble: {
      double v;
      std::memcpy(&v, p, sizeof v);
      char* end = std::to_chars(out, out + 32, v).ptr;
      for (char* q = out; q != end; ++q) {
        if (*q == '.') *q = separator;
      }
      return end;
    }
    case Column::kBytes: {
      std::size_t n = c.itemsize;
      while (n > 0 && p[n - 1] == '\0') --n;  // numpy pads with NUL bytes
      std::memcpy(out, p, n);
      return out + n;
    }
    case Column::kUnicode: {
      std::size_t n = c.itemsize / 4;
#if defined(__SSE2__)
      // ASCII, as coordinates nearly always are: four characters at a time,
      // narrowed to bytes, the length that of the text before numpy's
      // padding NUL characters.
      if (char* end = NarrowAscii(p, n, out)) return end;
#endif
      auto at = [p](std::size_t j) {
        std::uint32_t u;
        std::memcpy(&u, p + 4 * j, 4);
        return u;
      };
      while (n > 0 && at(n - 1) == 0) --n;  // numpy pads with NUL characters
      for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t u = at(j);
        if (u < 0x80) {
          *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
          *out++ = static_cast<char>(0xC0 | (u >> 6));
          *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
          // A byte that was not UTF-8, as Python's surrogateescape keeps
          // it: the byte again, as for a str.
          *out++ = static_cast<char>(u - 0xDC00);
        } else if (u < 0x10000) {
          // Another surrogate comes out as its three bytes, which are not
          // UTF-8: the window refuses the text, as it refuses any such bytes.
          *out++ = static_cast<char>(0xE0 | (u >> 12));
          *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
          *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x110000) {
          *out++ = static_cast<char>(0xF0 | (u >> 18));
          *out++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
          *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
          *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
          *out++ = static_cast<char>(0xFF);
        }
      }
      return out;
    }
    case Column::kObject:
      break;
  }
  return out;
}

// Appends one cell of an object column as text; needs the GIL.
void AppendObject(PyObject* o, std::size_t row, std::size_t k, char separator, std::string& out) {
  if (PyUnicode_Check(o)) {
    AppendStr(o, out);
  } else if (PyBytes_Check(o)) {
    out.append(PyBytes_AS_STRING(o), static_cast<std::size_t>(PyBytes_GET_SIZE(o)));
  } else {
    const Coordinate c = ReadCoordinate(o, "ligne " + std::to_string(row) + ", colonne " + kNames[k]);
    if (c.is_number) {
      AppendNumber(c.number, separator, out);
    } else {
      out += c.text;
    }
  }
}

// What a batch gives back.
enum class Want { kAngles = 0, kTexts = 1, kLines = 2 };

// A block of cases as texts: the cells of the columns read where they stand
// written into one buffer, those of object columns into another, and a view
// of each.
struct TextBlock {
  std::vector<char> raw;
  std::string objects;
  std::vector<std::size_t> object_ends;  // [k * rows + i], object columns only
  std::vector<std::string_view> views;   // [k * rows + i]

  // With the GIL: the object columns' cells of rows [first, first + rows).
  void ReadObjects(const std::array<Column, kCount>& cols, std::size_t first, std::size_t rows, char separator) {
    objects.clear();
    object_ends.assign(kCount * rows, 0);
    for (std::size_t k = 0; k < kCount; ++k) {
      if (cols[k].type != Column::kObject) continue;
      for (std::size_t i = 0; i < rows; ++i) {
        PyObject* o = *reinterpret_cast<PyObject* const*>(
            cols[k].data + static_cast<std::ptrdiff_t>(first + i) * cols[k].stride);
        AppendObject(o, first + i, k, separator, objects);
        object_ends[k * rows + i] = objects.size();
      }
    }
    // Room to spare after the last text, for the batch's padded reading.
    objects.append(api::kTextPadding, '\0');
  }

  // Without the GIL: the other cells, then every view.
  api::Columns<std::string_view> Write(const std::array<Column, kCount>& cols, std::size_t first, std::size_t rows,
                                       char separator, bool have_objects, unsigned threads) {
    std::size_t per_row = 0;
    for (const Column& c : cols) per_row += MaxCellBytes(c);
    // Each text is followed by the next ones, the last by room to spare: the
    // batch reads them where they stand (BatchOptions::padded_texts).
    raw.resize(per_row * rows + api::kTextPadding);
    views.resize(kCount * rows);
    // Row by row (the cells of a row lie side by side in a row-major array);
    // rows [begin, end) from the place of row `begin` in the buffer, so that
    // the rows can be shared among threads as the cases are.
    auto write_rows = [&](std::size_t begin, std::size_t end) {
      char* p = raw.data() + begin * per_row;
      for (std::size_t i = begin; i < end; ++i) {
        for (std::size_t k = 0; k < kCount; ++k) {
          if (cols[k].type == Column::kObject) continue;
          char* start = p;
          p = WriteCell(cols[k], first + i, separator, p);
          views[k * rows + i] = std::string_view(start, static_cast<std::size_t>(p - start));
        }
      }
    };
    const std::size_t parts = std::min<std::size_t>(threads, rows / 4096 + 1);
    if (parts <= 1) {
      write_rows(0, rows);
    } else {
      std::vector<std::thread> helpers;
      const std::size_t share = (rows + parts - 1) / parts;
      try {
        for (std::size_t t = 1; t < parts; ++t) {
          helpers.emplace_back(write_rows, std::min(rows, t * share), std::min(rows, (t + 1) * share));
        }
      } catch (const std::system_error&) {
        // Fewer threads than asked: this one writes the rows of those missing.
        for (std::size_t t = helpers.size() + 1; t < parts; ++t) {
          write_rows(std::min(rows, t * share), std::min(rows, (t + 1) * share));
        }
      }
      write_rows(0, std::min(rows, share));
      for (std::thread& h : helpers) h.join();
    }
    if (have_objects) {
      std::size_t begin = 0;
      for (std::size_t k = 0; k < kCount; ++k) {
        if (cols[k].type != Column::kObject) continue;
        for (std::size_t i = 0; i < rows; ++i) {
          const std::size_t end = object_ends[k * rows + i];
          views[k * rows + i] = std::string_view(objects.data() + begin, end - begin);
          begin = end;
        }
      }
    }
    api::Columns<std::string_view> cases;
    cases.rows = rows;
    for (std::size_t k = 0; k < kCount; ++k) {
      cases.columns[k] = views.data() + k * rows;
      cases.strides[k] = 1;
    }
    return cases;
  }
};

// Memory the results of `rows` cases need at least, refused up front when
// the machine has not that much at all: an array of a thousand billion rows
// given as a view of one row would otherwise be computed until the system
// ends the process.
void CheckMemory(std::size_t rows, Want want) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return;
  const double physical = static_cast<double>(pages) * static_cast<double>(page);
  const double per_row = want == Want::kAngles ? 8.0 : want == Want::kLines ? 26.0 : 90.0;
  if (static_cast<double>(rows) * per_row > physical) {
    PyErr_SetString(PyExc_MemoryError,
                    ("la mémoire ne suffit pas pour les résultats de " + std::to_string(rows) + " cas").c_str());
    throw py::error_already_set();
  }
}

py::object Batch(const py::sequence& columns_in, const py::object& decimal, const py::object& threads_in,
                 int want_in) {
  const char separator = Separator(decimal);
  const unsigned threads = Threads(threads_in);
  if (want_in < 0 || want_in > 2) throw py::value_error("want");
  const auto want = static_cast<Want>(want_in);
  if (columns_in.size() != kCount) throw py::value_error("douze colonnes sont attendues");
  if (!py::isinstance<py::array>(columns_in[0])) throw py::type_error("colonne xa : un tableau numpy est attendu");
  const auto first_column = py::reinterpret_borrow<py::array>(columns_in[0]);
  const auto rows = static_cast<std::size_t>(first_column.ndim() == 1 ? first_column.shape(0) : 0);
  std::array<Column, kCount> cols;
  for (std::size_t k = 0; k < kCount; ++k) cols[k] = MakeColumn(k, columns_in[k], rows);
  CheckMemory(rows, want);

  py::array_t<double> angles(static_cast<py::ssize_t>(rows));
  double* angle_out = angles.mutable_data();
  py::list text_list(want == Want::kTexts ? static_cast<py::ssize_t>(rows) : 0);
  std::string lines;
  api::BatchOptions options;
  options.decimal_separator = separator;
  options.threads = threads;
  const unsigned worker_threads = threads == 0 ? api::DefaultThreadCount() : threads;

  const bool numbers = std::all_of(cols.begin(), cols.end(), [](const Column& c) { return c.type == Column::kDouble; });
  const bool objects = std::any_of(cols.begin(), cols.end(), [](const Column& c) { return c.type == Column::kObject; });

  if (numbers && want == Want::kAngles) {
    // Every coordinate is a float64 where it stands: one batch over views.
    api::Columns<double> cases;
    cases.rows = rows;
    for (std::size_t k = 0; k < kCount; ++k) {
      cases.columns[k] = reinterpret_cast<const double*>(cols[k].data);
      cases.strides[k] = cols[k].stride / static_cast<std::ptrdiff_t>(sizeof(double));
    }
    py::gil_scoped_release unlocked;
    api::AngleBatch(cases, api::BatchOutput{std::span<double>(angle_out, rows), {}, {}}, options);
    return angles;
  }

  if (want == Want::kLines) lines.reserve(rows * 17);
  std::vector<std::string> texts;
  TextBlock block;
  // Fewer rows a block where the texts are long, so that a block's buffer
  // stays within some 64 MiB.
  std::size_t per_row = 0;
  for (const Column& c : cols) per_row += MaxCellBytes(c);
  const std::size_t block_rows =
      std::clamp<std::size_t>((std::size_t{64} << 20) / std::max<std::size_t>(per_row, 1), 1, kBlockRows);
  for (std::size_t first = 0; first < rows; first += block_rows) {
    const std::size_t n = std::min(block_rows, rows - first);
    if (want != Want::kAngles) texts.assign(n, std::string());
    api::BatchOutput out{std::span<double>(angle_out + first, n), std::span<std::string>(texts), {}};
    if (numbers) {
      api::Columns<double> cases;
      cases.rows = n;
      for (std::size_t k = 0; k < kCount; ++k) {
        cases.columns[k] = reinterpret_cast<const double*>(cols[k].data + static_cast<std::ptrdiff_t>(first) * cols[k].stride);
        cases.strides[k] = cols[k].stride / static_cast<std::ptrdiff_t>(sizeof(double));
      }
      py::gil_scoped_release unlocked;
      api::AngleBatch(cases, out, options);
    } else {
      if (objects) block.ReadObjects(cols, first, n, separator);
      py::gil_scoped_release unlocked;
      const auto cases = block.Write(cols, first, n, separator, objects, worker_threads);
      api::BatchOptions padded = options;
      padded.padded_texts = true;
      api::AngleBatch(cases, out, padded);
    }
    if (want == Want::kTexts) {
      for (std::size_t i = 0; i < n; ++i) {
        PyList_SET_ITEM(text_list.ptr(), static_cast<Py_ssize_t>(first + i), Utf8(texts[i]).release().ptr());
      }
    } else if (want == Want::kLines) {
      for (const std::string& t : texts) {
        lines += t;
        lines += '\n';
      }
    }
  }
  if (want == Want::kTexts) return py::make_tuple(std::move(angles), std::move(text_list));
  if (want == Want::kLines) return py::make_tuple(std::move(angles), py::bytes(lines));
  return angles;
}

void TranslateError(std::exception_ptr p) {
  try {
    if (p) std::rethrow_exception(p);
  } catch (const api::Error& e) {
    py::str message = Utf8(e.message());
    PyErr_SetObject(ErrorClass(e.kind()), message.ptr());
  }
}

PyObject* NewError(const char* name, const char* doc, PyObject* bases) {
  PyObject* type = PyErr_NewExceptionWithDoc(name, doc, bases, nullptr);
  if (type == nullptr) throw py::error_already_set();
  return type;
}

}  // namespace

PYBIND11_MODULE(_diedre, m) {
  m.doc() = "The compiled part of diedre: see the diedre package.";

  g_error = NewError("diedre.Error",
                     "A case that fails, as the window fails it: str() is the window's French message.",
                     PyExc_Exception);
  const struct {
    api::ErrorKind kind;
    const char* name;
    const char* doc;
    PyObject* builtin;
  } kinds[] = {
      {api::ErrorKind::kConvert, "diedre.ConvertError",
       "A coordinate that is not a number, e.g. \"'x' n'est pas une valeur flottante correcte\".", PyExc_ValueError},
      {api::ErrorKind::kInvalidOp, "diedre.InvalidOperationError",
       "An invalid floating-point operation: \"Opération flottante incorrecte\".", PyExc_ArithmeticError},
      {api::ErrorKind::kZeroDivide, "diedre.DivisionByZeroError",
       "A floating-point division by zero: \"Division flottante par zéro\".", PyExc_ZeroDivisionError},
      {api::ErrorKind::kOverflow, "diedre.FloatOverflowError",
       "A floating-point overflow: \"Débordement flottant\".", PyExc_OverflowError},
  };
  m.attr("Error") = py::reinterpret_borrow<py::object>(g_error);
  for (const auto& k : kinds) {
    py::tuple bases = py::make_tuple(py::reinterpret_borrow<py::object>(g_error), py::reinterpret_borrow<py::object>(k.builtin));
    PyObject* type = NewError(k.name, k.doc, bases.ptr());
    g_kind_errors[static_cast<std::size_t>(k.kind)] = type;
    m.attr(k.name + std::strlen("diedre.")) = py::reinterpret_borrow<py::object>(type);
  }
  py::register_exception_translator(&TranslateError);

  m.def("angle", &Angle, py::arg("args"), py::arg("decimal") = py::none());
  m.def("angle_text", &AngleText, py::arg("args"), py::arg("decimal") = py::none());
  m.def("batch", &Batch, py::arg("columns"), py::arg("decimal"), py::arg("threads"), py::arg("want"));
  m.def("default_decimal", [] { return std::string(1, DefaultSeparator()); });
  m.attr("__version__") = std::string(api::Version());
}

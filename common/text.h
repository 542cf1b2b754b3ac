// Growable text, always NUL-terminated: UTF-16 units (Text) or bytes (ByteText), and a growable list.
// The programs' stand-ins for std::wstring, std::string and std::vector, whose general-purpose template
// code, with private copies of its helpers in each source file, was most of each program's code. Free of
// <windows.h>, so that the pure logic built on them is tested natively. Allocation failure ends the
// process (lean_runtime.cpp). The members are defined in this header, so that a program holds only those
// it calls (the link keeps every function a linked object defines); the larger ones are kept out of line,
// so that it holds one copy of each.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>

namespace nestwork {

template <typename Char>
class BasicText {
 public:
  BasicText() = default;
  BasicText(const Char* text);  // implicit, so that literals and Windows' answers pass as text
  BasicText(const Char* text, std::size_t length);
  BasicText(const BasicText& other) : BasicText(other.c_str(), other.size()) {}
  BasicText(BasicText&& other) noexcept;
  BasicText& operator=(const BasicText& other);
  [[gnu::noinline]] BasicText& operator=(BasicText&& other) noexcept;
  ~BasicText() { ::operator delete(data_); }

  [[gnu::noinline]] const Char* c_str() const;
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Char operator[](std::size_t index) const { return data_[index]; }

  [[gnu::noinline]] BasicText& Append(const Char* text, std::size_t length);
  BasicText& operator+=(const BasicText& text) { return Append(text.c_str(), text.size()); }
  BasicText& operator+=(const Char* text) { return Append(text, LengthOf(text)); }
  BasicText& operator+=(Char unit) { return Append(&unit, 1); }
  // Each byte of ASCII text as the unit of the same value: long ASCII texts are kept as bytes, in half
  // the room of UTF-16.
  [[gnu::noinline]] BasicText& AppendAscii(const char* ascii) {
    while (*ascii != '\0') *this += static_cast<Char>(*ascii++);
    return *this;
  }

  // The first `length` units (all of them when there are fewer).
  BasicText Prefix(std::size_t length) const { return BasicText(c_str(), length < size_ ? length : size_); }
  // The units from `start` on (none when it lies past the end).
  BasicText From(std::size_t start) const {
    return start < size_ ? BasicText(c_str() + start, size_ - start) : BasicText();
  }
  // Where the last "\" or "/" is; kNone when there is none.
  std::size_t LastSeparator() const;

  // `length` zero units for a Windows call to fill; Resize() then cuts the text to what it wrote.
  [[gnu::noinline]] Char* Fill(std::size_t length);
  void Resize(std::size_t length);

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static std::size_t LengthOf(const Char* text);

 private:
  static Char* Allocate(std::size_t units) { return static_cast<Char*>(::operator new(units * sizeof(Char))); }

  Char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

using Text = BasicText<wchar_t>;
using ByteText = BasicText<char>;

// The copy is made inside, so that each caller only passes two pointers.
template <typename Char>
BasicText<Char> operator+(const BasicText<Char>& left, const BasicText<Char>& right) {
  BasicText<Char> text(left);
  text += right;
  return text;
}
template <typename Char>
BasicText<Char> operator+(const BasicText<Char>& left, const Char* right) {
  BasicText<Char> text(left);
  text += right;
  return text;
}
inline Text operator+(const wchar_t* left, const Text& right) {
  Text text(left);
  text += right;
  return text;
}

template <typename Char>
bool operator==(const BasicText<Char>& left, const BasicText<Char>& right);
template <typename Char>
bool operator==(const BasicText<Char>& left, const Char* right) {
  return left == BasicText<Char>(right);
}
template <typename Char>
bool operator!=(const BasicText<Char>& left, const BasicText<Char>& right) {
  return !(left == right);
}

template <typename Char>
std::size_t BasicText<Char>::LengthOf(const Char* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

template <typename Char>
BasicText<Char>::BasicText(const Char* text) {
  Append(text, LengthOf(text));
}

template <typename Char>
BasicText<Char>::BasicText(const Char* text, std::size_t length) {
  Append(text, length);
}

template <typename Char>
BasicText<Char>::BasicText(BasicText&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.size_ = other.capacity_ = 0;
}

template <typename Char>
BasicText<Char>& BasicText<Char>::operator=(const BasicText& other) {
  if (this != &other) *this = BasicText(other);
  return *this;
}

template <typename Char>
BasicText<Char>& BasicText<Char>::operator=(BasicText&& other) noexcept {
  if (this != &other) {
    ::operator delete(data_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

template <typename Char>
const Char* BasicText<Char>::c_str() const {
  static const Char kEmpty[1] = {};
  return data_ != nullptr ? data_ : kEmpty;
}

// Grows to at least twice the room, so that appending one unit at a time stays linear. `text` may lie
// inside this text: the old buffer goes only after it has been copied, and units of this text never
// overlap the room after them that they are copied to.
template <typename Char>
BasicText<Char>& BasicText<Char>::Append(const Char* text, std::size_t length) {
  if (length == 0) return *this;
  if (length > capacity_ - size_) {
    std::size_t capacity = size_ + length;
    if (capacity < capacity_ * 2) capacity = capacity_ * 2;
    Char* data = Allocate(capacity + 1);
    if (size_ > 0) std::memcpy(data, data_, size_ * sizeof(Char));
    std::memcpy(data + size_, text, length * sizeof(Char));
    ::operator delete(data_);
    data_ = data;
    capacity_ = capacity;
  } else {
    std::memcpy(data_ + size_, text, length * sizeof(Char));
  }
  size_ += length;
  data_[size_] = 0;
  return *this;
}

template <typename Char>
std::size_t BasicText<Char>::LastSeparator() const {
  for (std::size_t i = size_; i > 0; --i) {
    if (data_[i - 1] == '\\' || data_[i - 1] == '/') return i - 1;
  }
  return kNone;
}

template <typename Char>
Char* BasicText<Char>::Fill(std::size_t length) {
  if (length > capacity_ || data_ == nullptr) {
    ::operator delete(data_);
    data_ = Allocate(length + 1);
    capacity_ = length;
  }
  std::memset(data_, 0, (length + 1) * sizeof(Char));
  size_ = length;
  return data_;
}

template <typename Char>
void BasicText<Char>::Resize(std::size_t length) {
  if (length >= size_) return;
  size_ = length;
  data_[size_] = 0;
}

template <typename Char>
bool operator==(const BasicText<Char>& left, const BasicText<Char>& right) {
  return left.size() == right.size() && std::memcmp(left.c_str(), right.c_str(), left.size() * sizeof(Char)) == 0;
}

// A number in decimal digits.
template <typename Char>
BasicText<Char> DecimalText(unsigned long long value) {
  Char digits[20];
  std::size_t start = sizeof digits / sizeof digits[0];
  do {
    digits[--start] = static_cast<Char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return BasicText<Char>(digits + start, sizeof digits / sizeof digits[0] - start);
}

// A growable array. When it grows, its items move as bytes: every type the programs keep in a list
// (texts, numbers and plain records of them) holds no pointer into itself, so its bytes can move.
template <typename T>
class List {
 public:
  List() = default;
  List(std::initializer_list<T> items) {
    for (const T& item : items) Add(T(item));
  }
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  List(List&& other) noexcept : items_(other.items_), size_(other.size_), capacity_(other.capacity_) {
    other.items_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  ~List() {
    for (std::size_t i = 0; i < size_; ++i) items_[i].~T();
    ::operator delete(items_);
  }

  T& Add(T&& item) {
    if (size_ == capacity_) Grow();
    return *new (items_ + size_++) T(static_cast<T&&>(item));
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t index) { return items_[index]; }
  const T& operator[](std::size_t index) const { return items_[index]; }
  T* begin() { return items_; }
  T* end() { return items_ + size_; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + size_; }

 private:
  void Grow() {
    capacity_ = capacity_ == 0 ? 8 : capacity_ * 2;
    void* items = ::operator new(capacity_ * sizeof(T));
    if (size_ > 0) std::memcpy(items, static_cast<void*>(items_), size_ * sizeof(T));
    ::operator delete(items_);
    items_ = static_cast<T*>(items);
  }

  T* items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace nestwork

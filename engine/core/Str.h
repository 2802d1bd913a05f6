/*
 * Wraps one std::string to give engine code 32-bit lengths and positions and its own operation
 * names, and reads a null C string as empty text when constructing, assigning or comparing. The
 * inline members hand their work to the wrapped string or to one another: Contains asks Find, the
 * mixed-type operator+ overloads copy the left side and then use +=, and the member Join calls the
 * static one. Std() exposes the wrapped string to library calls, among them the hash
 * specialisation at the end.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Urho3D
{

class String;
using StringVector = std::vector<String>;

/// Engine text string: a thin layer over std::string with the engine's operation names.
class String
{
public:
    // Marks "no position". It is the largest 32-bit value, not std::string::npos, so where size_t
    // has 64 bits a result of Std().find() must not be compared with it.
    static constexpr unsigned NPOS = 0xffffffffu;
    static const String EMPTY;

    String() = default;
    // Being implicit, this lets a literal be passed where a String is expected. The null check is
    // needed because std::string must not be built from a null pointer.
    String(const char* str) : data_(str ? str : "") {}
    // Copies exactly length characters without looking for a terminator, so str must have that
    // many to read: ("hello", 3) gives "hel".
    String(const char* str, unsigned length) : data_(str ? std::string(str, length) : std::string()) {}
    String(const std::string& str) : data_(str) {}
    String(std::string&& str) noexcept : data_(std::move(str)) {}
    String(const String&) = default;
    // noexcept matters to StringVector: on growth std::vector moves elements whose move cannot
    // throw and copies them otherwise.
    String(String&&) noexcept = default;
    // The number constructors are explicit, so passing an int variable where a String is expected
    // does not silently turn it into text.
    explicit String(int value);
    explicit String(unsigned value);
    explicit String(long value);
    explicit String(unsigned long value);
    explicit String(long long value);
    explicit String(unsigned long long value);
    explicit String(float value);
    explicit String(double value);
    explicit String(bool value);
    explicit String(char value);
    String(char value, unsigned count) : data_(count, value) {}

    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    String& operator=(const char* rhs) { data_ = rhs ? rhs : ""; return *this; }

    String& operator+=(const String& rhs) { data_ += rhs.data_; return *this; }
    // A null rhs leaves the text unchanged, whereas assigning null empties it.
    String& operator+=(const char* rhs) { if (rhs) data_ += rhs; return *this; }
    String& operator+=(char rhs) { data_ += rhs; return *this; }
    // Without the number overloads an int would convert to char, and s += 65 would append the
    // letter A.
    String& operator+=(int rhs);
    String& operator+=(unsigned rhs);
    String& operator+=(long rhs);
    String& operator+=(unsigned long rhs);
    String& operator+=(long long rhs);
    String& operator+=(unsigned long long rhs);
    String& operator+=(float rhs);
    String& operator+=(double rhs);
    String& operator+=(bool rhs);

    // The index is not checked here; At() throws std::out_of_range for one at or past the end.
    char& operator[](unsigned index) { return data_[index]; }
    const char& operator[](unsigned index) const { return data_[index]; }
    char& At(unsigned index) { return data_.at(index); }
    const char& At(unsigned index) const { return data_.at(index); }

    unsigned Length() const { return static_cast<unsigned>(data_.size()); }
    bool Empty() const { return data_.empty(); }
    // The pointer stays valid only until the string is next modified or destroyed.
    const char* CString() const { return data_.c_str(); }
    const std::string& Std() const { return data_; }
    std::string& Std() { return data_; }
    char Front() const { return data_.empty() ? '\0' : data_.front(); }
    char Back() const { return data_.empty() ? '\0' : data_.back(); }

    std::string::iterator Begin() { return data_.begin(); }
    std::string::iterator End() { return data_.end(); }
    std::string::const_iterator Begin() const { return data_.begin(); }
    std::string::const_iterator End() const { return data_.end(); }
    std::string::iterator begin() { return data_.begin(); }
    std::string::iterator end() { return data_.end(); }
    std::string::const_iterator begin() const { return data_.begin(); }
    std::string::const_iterator end() const { return data_.end(); }

    unsigned Find(char c, unsigned startPos = 0, bool caseSensitive = true) const;
    unsigned Find(const String& str, unsigned startPos = 0, bool caseSensitive = true) const;
    unsigned FindLast(char c, unsigned startPos = NPOS, bool caseSensitive = true) const;
    unsigned FindLast(const String& str, unsigned startPos = NPOS, bool caseSensitive = true) const;
    // A match at position 0 counts, hence the comparison with NPOS and not a plain truth test.
    bool Contains(char c, bool caseSensitive = true) const { return Find(c, 0, caseSensitive) != NPOS; }
    bool Contains(const String& str, bool caseSensitive = true) const { return Find(str, 0, caseSensitive) != NPOS; }
    bool StartsWith(const String& str, bool caseSensitive = true) const;
    bool EndsWith(const String& str, bool caseSensitive = true) const;

    String Substring(unsigned pos) const;
    String Substring(unsigned pos, unsigned length) const;
    String Trimmed() const;
    String ToLower() const;
    String ToUpper() const;

    void Replace(char replaceThis, char replaceWith, bool caseSensitive = true);
    void Replace(const String& replaceThis, const String& replaceWith, bool caseSensitive = true);
    /// Replaces `length` characters starting at `pos`.
    void Replace(unsigned pos, unsigned length, const String& replaceWith);
    String Replaced(char replaceThis, char replaceWith, bool caseSensitive = true) const;
    String Replaced(const String& replaceThis, const String& replaceWith, bool caseSensitive = true) const;

    void Append(const String& str) { data_ += str.data_; }
    void Append(const char* str, unsigned length) { data_.append(str, length); }
    void Append(char c) { data_ += c; }
    void Insert(unsigned pos, const String& str);
    void Insert(unsigned pos, char c);
    void Erase(unsigned pos, unsigned length = 1);

    StringVector Split(char separator, bool keepEmptyStrings = false) const;
    static StringVector Split(const char* str, char separator, bool keepEmptyStrings = false);
    static String Join(const StringVector& subStrings, const String& glue);
    // The unnamed bool only sets this overload apart, since a static and a non-static member
    // function cannot share one parameter list. The joined text is complete before the old
    // contents are replaced.
    void Join(const StringVector& subStrings, const String& glue, bool) { *this = Join(subStrings, glue); }

    /// Negative, zero or positive like strcmp.
    int Compare(const String& str, bool caseSensitive = true) const;
    static int Compare(const char* lhs, const char* rhs, bool caseSensitive);

    void Clear() { data_.clear(); }
    // Growing pads with zero characters that count towards the length: "ab" resized to 5 has
    // Length() 5, yet a reader of CString() sees just "ab".
    void Resize(unsigned newLength) { data_.resize(newLength); }
    void Reserve(unsigned capacity) { data_.reserve(capacity); }
    unsigned Capacity() const { return static_cast<unsigned>(data_.capacity()); }

    // The format attribute counts the implicit this as argument 1, so the format string is 2 and
    // the first value 3.
    String& AppendWithFormat(const char* formatString, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    /// Case-sensitive hash of the contents.
    unsigned ToHash() const;

    friend bool operator==(const String& lhs, const String& rhs) { return lhs.data_ == rhs.data_; }
    // Null compares equal to empty text. The right side ends at its terminator, so a String
    // holding a zero character never equals its own CString().
    friend bool operator==(const String& lhs, const char* rhs) { return lhs.data_ == (rhs ? rhs : ""); }
    friend bool operator==(const char* lhs, const String& rhs) { return rhs == lhs; }
    friend bool operator!=(const String& lhs, const String& rhs) { return lhs.data_ != rhs.data_; }
    friend bool operator!=(const String& lhs, const char* rhs) { return !(lhs == rhs); }
    friend bool operator!=(const char* lhs, const String& rhs) { return !(rhs == lhs); }
    friend bool operator<(const String& lhs, const String& rhs) { return lhs.data_ < rhs.data_; }
    friend bool operator>(const String& lhs, const String& rhs) { return lhs.data_ > rhs.data_; }
    friend bool operator<=(const String& lhs, const String& rhs) { return lhs.data_ <= rhs.data_; }
    friend bool operator>=(const String& lhs, const String& rhs) { return lhs.data_ >= rhs.data_; }

    friend String operator+(const String& lhs, const String& rhs) { return String(lhs.data_ + rhs.data_); }
    friend String operator+(const String& lhs, const char* rhs) { String r(lhs); r += rhs; return r; }
    friend String operator+(const char* lhs, const String& rhs) { String r(lhs); r += rhs; return r; }
    friend String operator+(const String& lhs, char rhs) { String r(lhs); r += rhs; return r; }
    friend String operator+(char lhs, const String& rhs) { String r(lhs, 1u); r += rhs; return r; }
    friend String operator+(const String& lhs, int rhs) { String r(lhs); r += rhs; return r; }
    friend String operator+(const String& lhs, unsigned rhs) { String r(lhs); r += rhs; return r; }
    friend String operator+(const String& lhs, long rhs) { String r(lhs); r += rhs; return r; }
    friend String operator+(const String& lhs, unsigned long rhs) { String r(lhs); r += rhs; return r; }
    friend String operator+(const String& lhs, float rhs) { String r(lhs); r += rhs; return r; }
    friend String operator+(const String& lhs, double rhs) { String r(lhs); r += rhs; return r; }

private:
    std::string data_;
};

// Only the iosfwd header is included here, so code that streams a String must include ostream
// itself.
std::ostream& operator<<(std::ostream& stream, const String& str);

/// Formats like printf into a new String.
String ToString(const char* formatString, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}

namespace std
{
// Hashes the same characters that operator== compares, so equal strings hash alike, as unordered
// containers require.
template <> struct hash<Urho3D::String>
{
    size_t operator()(const Urho3D::String& s) const noexcept { return std::hash<std::string>()(s.Std()); }
};
}

#include "platform/win/core/Profile.h"

#include "platform/win/core/Files.h"
#include "platform/win/core/WString.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <iconv.h>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::mutex g_profileMutex;
std::map<std::u16string, UINT>& g_codePages = *new std::map<std::u16string, UINT>;
UINT g_defaultCodePage = 0;

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, CodePage };

struct Text {
    Encoding encoding = Encoding::Utf8;
    UINT codePage = 0;
    std::vector<std::u16string> lines;
    // The lines that open a section, in order, so that a look-up passes over the sections and
    // not over every line of a large file. Made with the lines as read; a write changes only
    // its own copy of them, after its last look-up.
    std::vector<size_t> sections;
    bool unreadable = false; // present but not readable now: must not be replaced
};

void IndexSections(Text& t);

UINT CodePageOf(const std::u16string& file) {
    auto it = g_codePages.find(file);
    return it != g_codePages.end() ? it->second : g_defaultCodePage;
}

std::string IconvName(UINT cp) {
    return cp == 65001 ? "UTF-8" : "CP" + std::to_string(cp);
}

// Converts with iconv; a byte sequence that the code page does not define becomes U+FFFD
// (reading) or '?' (writing), as Windows' own conversion does.
std::optional<std::string> Convert(const std::string& from, const std::string& to,
                                   std::string_view in, std::string_view replacement, size_t unit) {
    iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    char buf[4096];
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    while (inLeft > 0) {
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf, static_cast<size_t>(outPtr - buf));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            size_t skip = std::min(unit, inLeft); // EILSEQ or EINVAL: replace one unit
            inPtr += skip;
            inLeft -= skip;
            out.append(replacement);
        }
    }
    ::iconv_close(cd);
    return out;
}

std::u16string FromLe(std::string_view b) {
    std::u16string s;
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        s += static_cast<char16_t>(static_cast<unsigned char>(b[i]) |
                                   (static_cast<unsigned char>(b[i + 1]) << 8));
    return s;
}

std::string ToLe(std::u16string_view s) {
    std::string b;
    for (char16_t c : s) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}

// The text of a file's bytes, by its byte-order mark or else the code page named for it.
Text Decode(std::string_view b, UINT codePage) {
    Text t;
    t.codePage = codePage;
    std::u16string all;
    if (b.substr(0, 3) == "\xEF\xBB\xBF") {
        t.encoding = Encoding::Utf8Bom;
        all = ms::FromUtf8(b.substr(3));
    } else if (b.substr(0, 2) == "\xFF\xFE") {
        t.encoding = Encoding::Utf16Le;
        all = FromLe(b.substr(2));
    } else if (b.substr(0, 2) == "\xFE\xFF") {
        t.encoding = Encoding::Utf16Be;
        std::string swapped(b.substr(2));
        for (size_t i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        all = FromLe(swapped);
    } else if (t.codePage && t.codePage != 65001) {
        auto le = Convert(IconvName(t.codePage), "UTF-16LE", b, std::string_view("\xFD\xFF", 2), 1);
        t.encoding = le ? Encoding::CodePage : Encoding::Utf8;
        all = le ? FromLe(*le) : ms::FromUtf8(b);
    } else {
        all = ms::FromUtf8(b);
    }
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(u'\n', start);
        if (end == std::u16string::npos)
            end = all.size();
        std::u16string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        if (end < all.size() || !line.empty())
            t.lines.push_back(std::move(line));
        start = end + 1;
    }
    IndexSections(t);
    return t;
}

// A file with no bytes to read: missing, or present but not readable now.
Text Unread(const std::u16string& name, UINT codePage) {
    Text t;
    t.codePage = codePage;
    struct stat st;
    t.unreadable = ::stat(ms::NativePath(name).c_str(), &st) == 0;
    if (t.codePage && t.codePage != 65001)
        t.encoding = Encoding::CodePage;
    return t;
}

// The decoded texts of the files read last, so that a program that looks up one text after
// another (every tooltip of a button bar) reads and decodes a file once while it is unchanged,
// not once per text. A file is taken as unchanged while its device, inode, size, modification
// and change times are; times within the last seconds may still be shared by a change made
// after the read (file times advance in ticks), so such a file's bytes are read again and
// compared before its text is used.
struct CachedText {
    std::u16string name;
    UINT codePage = 0;
    struct stat seen {};
    bool settled = false; // its times were old enough when seen for any later change to move them
    std::string bytes;
    std::shared_ptr<const Text> text;
};
constexpr size_t kCachedFiles = 8;
constexpr time_t kUnsettledSeconds = 2;
std::list<CachedText>& g_cachedTexts = *new std::list<CachedText>;
unsigned long long g_decodes = 0;

bool SameFileState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool Settled(const struct stat& st) {
    const time_t now = ::time(nullptr);
    return st.st_mtim.tv_sec + kUnsettledSeconds < now &&
           st.st_ctim.tv_sec + kUnsettledSeconds < now;
}

void ForgetText(const std::u16string& name) {
    g_cachedTexts.remove_if([&](const CachedText& c) { return c.name == name; });
}

// The file's text as it is now. Call with g_profileMutex held.
std::shared_ptr<const Text> Load(LPCWSTR file) {
    if (!file)
        return std::make_shared<const Text>();
    const std::u16string name(file);
    const UINT codePage = CodePageOf(name);
    struct stat st {};
    if (::stat(ms::NativePath(name).c_str(), &st) != 0) {
        ForgetText(name);
        return std::make_shared<const Text>(Unread(name, codePage));
    }
    auto cached = std::find_if(g_cachedTexts.begin(), g_cachedTexts.end(),
                               [&](const CachedText& c) { return c.name == name; });
    if (cached != g_cachedTexts.end() && cached->codePage == codePage && cached->settled &&
        SameFileState(cached->seen, st))
        return cached->text;
    auto bytes = ms::ReadFileBytes(name);
    if (!bytes) {
        ForgetText(name);
        return std::make_shared<const Text>(Unread(name, codePage));
    }
    if (cached == g_cachedTexts.end() || cached->codePage != codePage || cached->bytes != *bytes) {
        ForgetText(name);
        ++g_decodes;
        g_cachedTexts.push_front({name,
                                  codePage,
                                  {},
                                  false,
                                  {},
                                  std::make_shared<const Text>(Decode(*bytes, codePage))});
        if (g_cachedTexts.size() > kCachedFiles)
            g_cachedTexts.pop_back();
        cached = g_cachedTexts.begin();
        cached->bytes = std::move(*bytes);
    }
    cached->seen = st;
    cached->settled = Settled(st);
    return cached->text;
}

bool Save(LPCWSTR file, const Text& t) {
    std::u16string all;
    for (const auto& l : t.lines)
        all += l + u"\r\n";
    std::string bytes;
    switch (t.encoding) {
    case Encoding::Utf8:
        bytes = ms::ToUtf8(all);
        break;
    case Encoding::Utf8Bom:
        bytes = "\xEF\xBB\xBF" + ms::ToUtf8(all);
        break;
    case Encoding::Utf16Le:
        bytes = "\xFF\xFE" + ToLe(all);
        break;
    case Encoding::Utf16Be: {
        std::string le = ToLe(all);
        for (size_t i = 0; i + 1 < le.size(); i += 2)
            std::swap(le[i], le[i + 1]);
        bytes = "\xFE\xFF" + le;
        break;
    }
    case Encoding::CodePage: {
        auto cp = Convert("UTF-16LE", IconvName(t.codePage), ToLe(all), "?", 2);
        bytes = cp ? *cp : ms::ToUtf8(all);
        break;
    }
    }
    // The file's next read decodes what was written, whatever its times say.
    ForgetText(file);
    return ms::WriteFileAtomic(file, bytes);
}

bool Blank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && Blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// "[name]" (the rest of the line after ']' is ignored).
std::optional<std::u16string_view> SectionName(std::u16string_view line) {
    line = Trim(line);
    if (line.empty() || line[0] != u'[')
        return std::nullopt;
    size_t close = line.find(u']');
    return Trim(
        line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
}

// "key = value"; comments and lines without '=' are no entries.
bool Entry(std::u16string_view line, std::u16string_view& key, std::u16string_view& value) {
    std::u16string_view t = Trim(line);
    if (t.empty() || t[0] == u';' || t[0] == u'[')
        return false;
    size_t eq = t.find(u'=');
    if (eq == std::u16string_view::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// Index range [first, end) of the section's entries, or nothing. The name is trimmed as the
// file's names are.
std::optional<std::pair<size_t, size_t>> FindSection(const Text& t, std::u16string_view section) {
    section = Trim(section);
    for (size_t k = 0; k < t.sections.size(); ++k) {
        const size_t i = t.sections[k];
        if (!ms::SameNoCase(*SectionName(t.lines[i]), section))
            continue;
        const size_t end = k + 1 < t.sections.size() ? t.sections[k + 1] : t.lines.size();
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

void IndexSections(Text& t) {
    t.sections.clear();
    for (size_t i = 0; i < t.lines.size(); ++i)
        if (SectionName(t.lines[i]))
            t.sections.push_back(i);
}

std::optional<std::u16string> Lookup(const Text& t, LPCWSTR section, LPCWSTR key) {
    auto range = FindSection(t, section);
    if (!range)
        return std::nullopt;
    for (size_t i = range->first; i < range->second; ++i) {
        std::u16string_view k, v;
        if (Entry(t.lines[i], k, v) && ms::SameNoCase(k, Trim(key)))
            return std::u16string(v);
    }
    return std::nullopt;
}

// Copies a list of names, each terminated, plus a final terminator; cut lists end in two
// terminators and return size-2, as Windows does.
DWORD CopyList(const std::vector<std::u16string>& names, LPWSTR buffer, DWORD size) {
    if (size < 2) {
        if (size == 1)
            buffer[0] = 0;
        return 0;
    }
    DWORD pos = 0;
    for (const auto& n : names) {
        for (char16_t c : n) {
            if (pos >= size - 2) {
                buffer[size - 2] = 0;
                buffer[size - 1] = 0;
                return size - 2;
            }
            buffer[pos++] = c;
        }
        if (pos >= size - 1) {
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        buffer[pos++] = 0;
    }
    buffer[pos] = 0;
    return pos;
}

} // namespace

unsigned long long ms::ProfileTextsDecoded() {
    std::lock_guard lock(g_profileMutex);
    return g_decodes;
}

void ms::SetProfileCodePage(LPCWSTR file, UINT codePage) {
    std::lock_guard lock(g_profileMutex);
    if (!file)
        g_defaultCodePage = codePage;
    else if (codePage)
        g_codePages[file] = codePage;
    else
        g_codePages.erase(file);
}

DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, LPWSTR buffer,
                              DWORD size, LPCWSTR file) {
    if (!buffer || size == 0)
        return 0;
    std::unique_lock lock(g_profileMutex);
    const std::shared_ptr<const Text> loaded = Load(file);
    lock.unlock();
    const Text& t = *loaded;
    if (!section || !key) {
        std::vector<std::u16string> names;
        if (!section) {
            for (size_t i : t.sections)
                names.emplace_back(*SectionName(t.lines[i]));
        } else if (auto range = FindSection(t, section)) {
            for (size_t i = range->first; i < range->second; ++i) {
                std::u16string_view k, v;
                if (Entry(t.lines[i], k, v))
                    names.emplace_back(k);
            }
        }
        return CopyList(names, buffer, size);
    }
    std::u16string value;
    if (auto found = Lookup(t, section, key)) {
        value = *found;
    } else {
        value = defaultText ? defaultText : u"";
        while (!value.empty() && value.back() == u' ')
            value.pop_back();
    }
    return static_cast<DWORD>(ms::CopyBounded(buffer, size, value));
}

UINT GetPrivateProfileInt(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR file) {
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    std::unique_lock lock(g_profileMutex);
    const std::shared_ptr<const Text> loaded = Load(file);
    lock.unlock();
    const Text& t = *loaded;
    auto found = Lookup(t, section, key);
    if (!found || found->empty())
        return static_cast<UINT>(defaultValue);
    return static_cast<UINT>(_wtoi(found->c_str()));
}

namespace {

// A name or value that would change the file's structure when written: a line break anywhere,
// ']' in a section name, '=' in a key, or a key that would read as a comment or a section.
bool Unwritable(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    auto breaks = [](std::u16string_view s) {
        return s.find_first_of(u"\r\n") != std::u16string_view::npos;
    };
    if (breaks(section) || std::u16string_view(section).find(u']') != std::u16string_view::npos)
        return true;
    if (key) {
        std::u16string_view k = Trim(key);
        if (breaks(k) || k.find(u'=') != std::u16string_view::npos ||
            (!k.empty() && (k[0] == u';' || k[0] == u'[')))
            return true;
    }
    return value && breaks(value);
}

} // namespace

BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
    if (!section || !file || Unwritable(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(g_profileMutex);
    Text t = *Load(file);
    if (t.unreadable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Names are trimmed as the file's are, or a write would add a copy that is never found.
    auto range = FindSection(t, section);
    if (!key) {
        if (!range)
            return TRUE;
        t.lines.erase(t.lines.begin() + static_cast<long>(range->first - 1),
                      t.lines.begin() + static_cast<long>(range->second));
        return Save(file, t) ? TRUE : FALSE;
    }
    const std::u16string_view name = Trim(key);
    std::u16string line = std::u16string(name) + u"=" + (value ? value : u"");
    if (!range) {
        if (!value)
            return TRUE;
        t.lines.push_back(u"[" + std::u16string(Trim(section)) + u"]");
        t.lines.push_back(line);
        return Save(file, t) ? TRUE : FALSE;
    }
    size_t lastEntry = range->first; // insert after the section's last non-blank line
    for (size_t i = range->first; i < range->second; ++i) {
        std::u16string_view k, v;
        if (Entry(t.lines[i], k, v) && ms::SameNoCase(k, name)) {
            if (value)
                t.lines[i] = line;
            else
                t.lines.erase(t.lines.begin() + static_cast<long>(i));
            return Save(file, t) ? TRUE : FALSE;
        }
        if (!Trim(t.lines[i]).empty())
            lastEntry = i + 1;
    }
    if (!value)
        return TRUE;
    t.lines.insert(t.lines.begin() + static_cast<long>(lastEntry), line);
    return Save(file, t) ? TRUE : FALSE;
}

BOOL GetPrivateProfileStruct(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR file) {
    if (!section || !key || (!data && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::unique_lock lock(g_profileMutex);
    const std::shared_ptr<const Text> loaded = Load(file);
    lock.unlock();
    const Text& t = *loaded;
    auto found = Lookup(t, section, key);
    if (!found) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (found->size() != 2 * (static_cast<size_t>(size) + 1)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    std::vector<unsigned char> bytes(size + 1);
    for (size_t i = 0; i <= size; ++i) {
        int hi = ms::HexDigit((*found)[2 * i]), lo = ms::HexDigit((*found)[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += bytes[i];
    if ((sum & 0xFF) != bytes[size]) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    std::copy(bytes.begin(), bytes.begin() + size, static_cast<unsigned char*>(data));
    return TRUE;
}

BOOL WritePrivateProfileStruct(LPCWSTR section, LPCWSTR key, LPCVOID data, UINT size,
                               LPCWSTR file) {
    if (!data)
        return WritePrivateProfileString(section, key, nullptr, file);
    static const char hex[] = "0123456789ABCDEF";
    std::u16string text;
    unsigned sum = 0;
    const auto* p = static_cast<const unsigned char*>(data);
    for (UINT i = 0; i < size; ++i) {
        text += static_cast<char16_t>(hex[p[i] >> 4]);
        text += static_cast<char16_t>(hex[p[i] & 15]);
        sum += p[i];
    }
    text += static_cast<char16_t>(hex[(sum >> 4) & 15]);
    text += static_cast<char16_t>(hex[sum & 15]);
    return WritePrivateProfileString(section, key, text.c_str(), file);
}

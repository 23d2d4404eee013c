// The registry tree in memory, and its file. Changes reach the file in
// batches: FlushRegistry writes whatever is pending in one step (temporary
// file beside the target, fsync, rename, fsync of the folder), so a kill at
// any moment leaves the old file or the new one. The loop flushes before it
// waits and the process at its end; a run of writes such as the settings'
// save at exit is therefore one write. The file is followed through
// symbolic links; anything that is not a regular file, or that exists and
// cannot be read, is never written: the run keeps its registry in memory.
//
// The file, UTF-8, one line each:
//   ; comment
//   [Software\Varnatek\Lumora]          a key, by its path below HKEY_CURRENT_USER
//   "Flags"=dword:d1140040              REG_DWORD
//   "FontName"=sz:"David CLM"           REG_SZ holding exactly one NUL, at its end
//   "Bookmarks"=hex:05,00,00,00         REG_BINARY
//   "Odd"=hex(1):41,00,42               any other type or shape, byte for byte
// In names and texts \\ \" and \uXXXX (control characters, lone surrogates)
// are escaped; in key paths, where \ separates the keys, ^XXXX is used.
#include "platform/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dialogs.h"
#include "platform/options.h"
#include "platform/registry_file.h"
#include "platform/regular_file.h"
#include "platform/window/utf8.h"

namespace {

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

// Bounds of the tree, those of the registry the calls come from: a file
// that goes past them is damaged (a key path 20,000 deep once overflowed the
// stack, and every key writes its whole path).
constexpr size_t kMaxDepth = 512;    // keys below HKEY_CURRENT_USER
constexpr size_t kMaxKeyName = 255;  // characters of one key's name
// Keys in the file, far beyond any settings: each costs a few hundred bytes
// in memory for as little as two bytes in the file (a backslash and a letter),
// so that a 16 MiB file of deep paths once took 3.4 GB.
constexpr size_t kMaxKeys = 100000;

// Children and values keep the order they came in, which is the order they
// are written in; the maps find them by folded name, so that a file of many
// thousands of keys or values reads in time proportional to its size.
struct Key {
  std::u16string name;
  std::vector<std::unique_ptr<Key>> children;
  std::unordered_map<std::u16string, Key*> childByName;
  std::vector<Value> values;
  std::unordered_map<std::u16string, size_t> valueByName;  // index into values
};

// The file as a process last read or wrote it: another process that wrote
// it since leaves another one (every write renames a new file into place).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

struct Handle {
  Key* key;
  REGSAM access;
  size_t depth;  // keys below the root
};

struct Registry {
  Key root;
  bool crashAfterTemporary = false;  // tests: leave as a killed process would
  std::string path;    // as chosen; empty: kept in memory only
  std::string target;  // the file itself, links followed; empty: nothing is written
  bool pathChosen = false;
  bool loaded = false;
  bool pending = false;      // changes the file does not hold yet
  bool retryAtIdle = true;   // false after a failed write, until the next change
  bool saveFailed = false;   // the last write failed: the file holds older settings
  bool toldSaveFailure = false;
  bool flushAtExit = false;
  std::string failure;       // why the last write failed
  std::string unused;        // why the start could not use the file, said again at the end
  // The values this run set or deleted since the file last took its changes,
  // by key and folded name, and the file as this run last saw it: where
  // another process wrote the file meanwhile (two readers on one settings
  // file, each with a runtime folder of its own), only these win over it.
  std::map<const Key*, std::set<std::u16string>> changed;
  FileIdentity seen;
  unsigned long writes = 0;  // files written, for the tests
  std::map<uintptr_t, Handle> handles;
  uintptr_t nextHandle = 0x1000;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Names are found whatever the case of their ASCII letters.
std::u16string Folded(const std::u16string& name) {
  std::u16string folded = name;
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return folded;
}

Key* Child(Key* key, const std::u16string& name) {
  auto it = key->childByName.find(Folded(name));
  return it == key->childByName.end() ? nullptr : it->second;
}

Value* FindValue(Key* key, const std::u16string& name) {
  auto it = key->valueByName.find(Folded(name));
  return it == key->valueByName.end() ? nullptr : &key->values[it->second];
}

const Value* FindValue(const Key& key, const std::u16string& name) {
  auto it = key.valueByName.find(Folded(name));
  return it == key.valueByName.end() ? nullptr : &key.values[it->second];
}

Value* AddValue(Key* key, Value v) {
  key->valueByName[Folded(v.name)] = key->values.size();
  key->values.push_back(std::move(v));
  return &key->values.back();
}

bool RemoveValue(Key* key, const std::u16string& name) {
  auto it = key->valueByName.find(Folded(name));
  if (it == key->valueByName.end()) return false;
  key->values.erase(key->values.begin() + static_cast<long>(it->second));
  key->valueByName.clear();
  for (size_t i = 0; i < key->values.size(); ++i) key->valueByName[Folded(key->values[i].name)] = i;
  return true;
}

std::vector<std::u16string> SplitPath(LPCWSTR path) {
  std::vector<std::u16string> parts;
  if (path == nullptr) return parts;
  std::u16string part;
  for (const WCHAR* p = path;; ++p) {
    if (*p == u'\\' || *p == 0) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
  return parts;
}

// ---- text of the file ----

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | c >> 6);
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | c >> 12);
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | c >> 18);
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 to escaped UTF-8. `escape` is '\\' for quoted texts and '^' for
// key paths.
std::string Escape(const std::u16string& s, char escape) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00), &out);
      ++i;
      continue;
    }
    bool plainEscape = escape == '\\' && (c == u'\\' || c == u'"');
    if (plainEscape) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || high || low || c == static_cast<char16_t>(escape) ||
               (escape == '^' && c == u'\\')) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%c%s%04X", escape, escape == '\\' ? "u" : "", c);
      out += hex;
    } else {
      AppendUtf8(c, &out);
    }
  }
  return out;
}

// Reads one UTF-8 character; false on a malformed sequence.
bool ReadUtf8(const std::string& s, size_t* i, char32_t* c) {
  unsigned char b = static_cast<unsigned char>(s[*i]);
  int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || *i + extra >= s.size()) return false;
  char32_t v = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char n = static_cast<unsigned char>(s[*i + k]);
    if ((n & 0xC0) != 0x80) return false;
    v = v << 6 | (n & 0x3F);
  }
  static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (v < kLeast[extra] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  *i += 1 + extra;
  *c = v;
  return true;
}

void AppendUtf16(char32_t c, std::u16string* out) {
  if (c < 0x10000) {
    *out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    *out += static_cast<char16_t>(0xD800 + (c >> 10));
    *out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

bool HexDigits(const std::string& s, size_t at, int count, unsigned* value) {
  if (at + count > s.size()) return false;
  unsigned v = 0;
  for (int k = 0; k < count; ++k) {
    char h = s[at + k];
    int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<unsigned>(d);
  }
  *value = v;
  return true;
}

// Reads escaped text from *i up to the unescaped `end` character (or the end
// of the line when `end` is 0); leaves *i past `end`.
bool Unescape(const std::string& s, size_t* i, char escape, char end, std::u16string* out) {
  while (*i < s.size()) {
    char c = s[*i];
    if (end != 0 && c == end) {
      ++*i;
      return true;
    }
    if (c == escape) {
      unsigned v;
      if (escape == '\\' && *i + 1 < s.size() && (s[*i + 1] == '\\' || s[*i + 1] == '"')) {
        *out += static_cast<char16_t>(s[*i + 1]);
        *i += 2;
      } else if (escape == '\\' && *i + 1 < s.size() && s[*i + 1] == 'u' && HexDigits(s, *i + 2, 4, &v)) {
        *out += static_cast<char16_t>(v);
        *i += 6;
      } else if (escape == '^' && HexDigits(s, *i + 1, 4, &v)) {
        *out += static_cast<char16_t>(v);
        *i += 5;
      } else {
        return false;
      }
      continue;
    }
    char32_t cp;
    if (!ReadUtf8(s, i, &cp)) return false;
    AppendUtf16(cp, out);
  }
  return end == 0;
}

bool IsPlainText(const std::vector<uint8_t>& data) {
  if (data.size() < 2 || data.size() % 2 != 0) return false;
  size_t units = data.size() / 2;
  for (size_t k = 0; k < units; ++k) {
    char16_t u = static_cast<char16_t>(data[2 * k] | data[2 * k + 1] << 8);
    if ((u == 0) != (k == units - 1)) return false;
  }
  return true;
}

std::string HexBytes(const std::vector<uint8_t>& data) {
  std::string out;
  char hex[4];
  for (size_t k = 0; k < data.size(); ++k) {
    std::snprintf(hex, sizeof hex, k == 0 ? "%02x" : ",%02x", data[k]);
    out += hex;
  }
  return out;
}

// Writes the keys below `key`, whose path `path` holds (empty for the root)
// and holds again on return. A key's line is written where it has values or
// nothing below it: the path of a key below it makes it too, in its place.
// So a key 512 deep is one line, not 512 lines of growing paths.
void WriteKey(const Key& key, std::string* path, std::string* out) {
  if (!path->empty() && (!key.values.empty() || key.children.empty())) {
    *out += "\n[";
    *out += *path;
    *out += "]\n";
    for (const Value& v : key.values) {
      *out += "\"" + Escape(v.name, '\\') + "\"=";
      if (v.type == REG_DWORD && v.data.size() == 4) {
        char number[16];
        std::snprintf(number, sizeof number, "dword:%08x",
                      static_cast<unsigned>(v.data[0] | v.data[1] << 8 | v.data[2] << 16) |
                          static_cast<unsigned>(v.data[3]) << 24);
        *out += number;
      } else if (v.type == REG_SZ && IsPlainText(v.data)) {
        std::u16string text;
        for (size_t k = 0; k + 2 < v.data.size(); k += 2)
          text += static_cast<char16_t>(v.data[k] | v.data[k + 1] << 8);
        *out += "sz:\"" + Escape(text, '\\') + "\"";
      } else if (v.type == REG_BINARY) {
        *out += "hex:" + HexBytes(v.data);
      } else {
        *out += "hex(" + std::to_string(v.type) + "):" + HexBytes(v.data);
      }
      *out += "\n";
    }
  }
  for (const auto& child : key.children) {
    size_t length = path->size();
    if (length > 0) *path += '\\';
    *path += Escape(child->name, '^');
    WriteKey(*child, path, out);
    path->resize(length);
  }
}

std::string Serialize(const Key& root) {
  std::string out = "; The registry of Lumora (HKEY_CURRENT_USER), rewritten by the program at every change.\n";
  std::string path;
  WriteKey(root, &path, &out);
  return out;
}

// The key at the path below `from` (depth levels below the root), made where
// missing (counted in *made); null where the path goes past the bounds.
Key* MakePath(Key* from, size_t depth, const std::vector<std::u16string>& parts, size_t* made) {
  if (parts.size() > kMaxDepth - std::min(depth, kMaxDepth)) return nullptr;
  for (const std::u16string& part : parts)
    if (part.size() > kMaxKeyName) return nullptr;
  Key* key = from;
  for (const std::u16string& part : parts) {
    Key* child = Child(key, part);
    if (child == nullptr) {
      key->children.push_back(std::make_unique<Key>());
      child = key->children.back().get();
      child->name = part;
      key->childByName[Folded(part)] = child;
      ++*made;
    }
    key = child;
  }
  return key;
}

bool ParseHexBytes(const std::string& s, size_t i, std::vector<uint8_t>* out) {
  while (i < s.size()) {
    unsigned v;
    if (!HexDigits(s, i, 2, &v)) return false;
    out->push_back(static_cast<uint8_t>(v));
    i += 2;
    if (i < s.size()) {
      if (s[i] != ',') return false;
      ++i;
      if (i == s.size()) return false;
    }
  }
  return true;
}

bool ParseValue(const std::string& line, Value* v) {
  size_t i = 1;
  if (!Unescape(line, &i, '\\', '"', &v->name)) return false;
  if (line.compare(i, 1, "=") != 0) return false;
  ++i;
  std::string rest = line.substr(i);
  if (rest.rfind("dword:", 0) == 0) {
    unsigned n;
    if (rest.size() != 14 || !HexDigits(rest, 6, 8, &n)) return false;
    v->type = REG_DWORD;
    v->data = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
               static_cast<uint8_t>(n >> 24)};
    return true;
  }
  if (rest.rfind("sz:\"", 0) == 0) {
    size_t k = 4;
    std::u16string text;
    if (!Unescape(rest, &k, '\\', '"', &text) || k != rest.size()) return false;
    v->type = REG_SZ;
    text += u'\0';
    for (char16_t u : text) {
      v->data.push_back(static_cast<uint8_t>(u));
      v->data.push_back(static_cast<uint8_t>(u >> 8));
    }
    return true;
  }
  if (rest.rfind("hex:", 0) == 0) {
    v->type = REG_BINARY;
    return ParseHexBytes(rest, 4, &v->data);
  }
  if (rest.rfind("hex(", 0) == 0) {
    size_t close = rest.find("):");
    if (close == std::string::npos || close == 4 || close > 14) return false;
    unsigned long type = 0;
    for (size_t k = 4; k < close; ++k) {
      if (rest[k] < '0' || rest[k] > '9') return false;
      type = type * 10 + static_cast<unsigned long>(rest[k] - '0');
    }
    if (type > 0xFFFFFFFFul) return false;
    v->type = static_cast<DWORD>(type);
    return ParseHexBytes(rest, close + 2, &v->data);
  }
  return false;
}

size_t CountKeys(const Key& key) {
  size_t n = key.children.size();
  for (const auto& child : key.children) n += CountKeys(*child);
  return n;
}

// False at the first line that cannot be made out, or that makes the file
// hold more than kMaxKeys keys (then *tooManyKeys).
bool Parse(const std::string& text, Key* root, int* badLine, bool* tooManyKeys = nullptr) {
  Key* current = nullptr;
  size_t keys = 0;
  // A file saved by an editor elsewhere may begin with a byte order mark,
  // end its lines with CR LF, or have blanks around a line: none of them is
  // part of what a line says.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t first = text.find_first_not_of(" \t\r", start);
    size_t last = end;
    while (last > start && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r')) --last;
    std::string line = first < last ? text.substr(first, last - first) : std::string();
    start = end + 1;
    ++number;
    *badLine = number;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return false;
      std::string path = line.substr(1, line.size() - 2);
      std::vector<std::u16string> parts;
      size_t from = 0;
      for (;;) {
        size_t next = path.find('\\', from);
        std::string piece = path.substr(from, next == std::string::npos ? std::string::npos : next - from);
        std::u16string part;
        size_t k = 0;
        if (piece.empty() || !Unescape(piece, &k, '^', 0, &part)) return false;
        parts.push_back(part);
        if (next == std::string::npos) break;
        from = next + 1;
      }
      current = MakePath(root, 0, parts, &keys);
      if (current == nullptr) return false;
      if (keys > kMaxKeys) {
        if (tooManyKeys != nullptr) *tooManyKeys = true;
        return false;
      }
      continue;
    }
    if (line[0] != '"' || current == nullptr) return false;
    Value v;
    if (!ParseValue(line, &v)) return false;
    if (Value* old = FindValue(current, v.name)) *old = std::move(v);
    else AddValue(current, std::move(v));
  }
  return true;
}

std::string DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/lumora/registry";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return std::string(home) + "/.config/lumora/registry";
  return "";
}

std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty() || folder == "/" || folder == ".") return true;
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
  }
  if (!MakeFolders(Folder(folder))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// What the start found wrong with the file: said now on stderr, and kept to
// be said again at the end.
void TellUnused(Registry& r, std::string what) {
  r.unused = std::move(what);
  std::fprintf(stderr, "lumora: %s\n", ShownOnTerminal(r.unused, 8192).c_str());
}

// The bad file is kept beside, under a name that no other file has.
void SetAside(Registry& r, int badLine) {
  const std::string& path = r.target;
  std::string aside = path + ".bad";
  for (int n = 1; access(aside.c_str(), F_OK) == 0; ++n) aside = path + ".bad." + std::to_string(n);
  std::string what = "the registry " + path + " could not be read (line " + std::to_string(badLine) + ")";
  if (std::rename(path.c_str(), aside.c_str()) == 0) what += "; it is kept as " + aside;
  TellUnused(r, what + " and the registry starts empty");
}

// The file the path names, through any symbolic links: a link is written
// through to its target, which may not exist yet. Empty after too many links.
std::string FollowLinks(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = readlink(p.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return "";
    link.resize(static_cast<size_t>(n));
    p = link[0] == '/' ? link : Folder(p) + "/" + link;
  }
  return "";
}

const char kTemporaryMark[] = ".tmp.";

std::string TemporaryName(const std::string& target, long pid) {
  return target + kTemporaryMark + std::to_string(pid);
}

// Temporary files that a process killed mid-write left beside the target:
// ours by their name, the target's with the number of a process that is gone.
void RemoveDeadTemporaries(const std::string& target) {
  std::string folder = Folder(target);
  std::string prefix = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1) +
                       kTemporaryMark;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') continue;
    long pid = std::stol(digits);
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::string file = folder + "/" + name;
    struct stat st;
    if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(file.c_str());
  }
  closedir(dir);
}

void FlushAtExit();

// The registry cannot use its file: it says why, once, and keeps to memory.
void KeepInMemory(Registry& r, const std::string& why) {
  TellUnused(r, "the registry " + r.path + " " + why + "; the settings of this run are kept in memory only");
  r.target.clear();
}

// Far beyond any settings the program writes (a few hundred bytes): a file
// larger is not read into memory, nor replaced.
constexpr size_t kMaxRegistryBytes = size_t{16} << 20;

bool ReadAll(int fd, std::string* text) {
  char chunk[8192];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (text->size() + static_cast<size_t>(n) > kMaxRegistryBytes) {
      errno = EFBIG;  // it grew since it was looked at
      return false;
    }
    text->append(chunk, static_cast<size_t>(n));
  }
}

// Whether the text begins as a settings file does: its first line with
// anything on it a comment, a key or a value. Another file named by mistake
// (a book, a note) is then never set aside and replaced. One that begins
// with a zero byte is taken for a settings file whose blocks a crash left
// zeroed.
bool LooksLikeSettings(const std::string& text) {
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  at = text.find_first_not_of(" \t\r\n", at);
  return at == std::string::npos || text[at] == ';' || text[at] == '[' || text[at] == '"' || text[at] == '\0';
}

void Load(Registry& r) {
  if (r.loaded) return;
  r.loaded = true;
  bool defaulted = !r.pathChosen;
  if (defaulted) {
    r.path = DefaultPath();
    r.pathChosen = true;
  }
  r.target.clear();
  if (r.path.empty()) {
    // In memory by the caller's choice, or for want of a home: that is said.
    if (defaulted)
      TellUnused(r, "neither HOME nor XDG_CONFIG_HOME is set: the settings of this run are kept in memory only");
    return;
  }
  r.target = FollowLinks(r.path);
  if (r.target.empty()) return KeepInMemory(r, "is a chain of symbolic links that does not end");
  // Only a folder's name ends so; the save would make the folder first.
  std::string last = r.target.substr(r.target.rfind('/') + 1);
  if (last.empty() || last == "." || last == "..") return KeepInMemory(r, "is not a regular file");
  if (!r.flushAtExit) {
    r.flushAtExit = true;
    std::atexit(FlushAtExit);
  }
  RemoveDeadTemporaries(r.target);
  // Looked at before it is opened, so that a FIFO or a device is never
  // opened at all; opened without waiting in case it changed meanwhile.
  struct stat st;
  if (lstat(r.target.c_str(), &st) != 0) {
    if (errno == ENOENT) return;  // no file yet: an empty registry
    return KeepInMemory(r, std::string("cannot be read (") + std::strerror(errno) + ")");
  }
  if (!S_ISREG(st.st_mode)) return KeepInMemory(r, "is not a regular file");
  if (static_cast<uint64_t>(st.st_size) > kMaxRegistryBytes) return KeepInMemory(r, "is larger than 16 MiB");
  int fd = open(r.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return KeepInMemory(r, std::string("cannot be read (") + std::strerror(errno) + ")");
  std::string text;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bool read = regular && ReadAll(fd, &text);
  int readError = errno;
  close(fd);
  if (!regular) return KeepInMemory(r, "is not a regular file");
  if (!read) return KeepInMemory(r, std::string("cannot be read (") + std::strerror(readError) + ")");
  if (!LooksLikeSettings(text)) return KeepInMemory(r, "does not look like a settings file: it is left as it is");
  Key parsed;
  int badLine = 0;
  bool tooManyKeys = false;
  if (!Parse(text, &parsed, &badLine, &tooManyKeys)) {
    // Nothing wrong with what it says: it is left as it is.
    if (tooManyKeys) return KeepInMemory(r, "holds more than " + std::to_string(kMaxKeys) + " keys");
    SetAside(r, badLine);
    return;
  }
  r.root = std::move(parsed);
  r.seen = IdentityOf(st);
}

// What another process wrote to `theirs` goes into `mine`, except for the
// values this run changed itself: theirs are taken, and a value they no
// longer have is dropped. Keys stay (open handles point at them).
void TakeTheirs(Key* mine, const Key& theirs, const std::map<const Key*, std::set<std::u16string>>& changed) {
  auto found = changed.find(mine);
  auto ours = [&](const std::u16string& name) {
    return found != changed.end() && found->second.count(Folded(name)) != 0;
  };
  for (const Value& v : theirs.values) {
    if (ours(v.name)) continue;
    if (Value* m = FindValue(mine, v.name)) *m = v;
    else AddValue(mine, v);
  }
  std::vector<std::u16string> gone;
  for (const Value& v : mine->values)
    if (!ours(v.name) && FindValue(theirs, v.name) == nullptr) gone.push_back(v.name);
  for (const std::u16string& name : gone) RemoveValue(mine, name);
  for (const auto& child : theirs.children) {
    Key* m = Child(mine, child->name);
    if (m == nullptr) {
      mine->children.push_back(std::make_unique<Key>());
      m = mine->children.back().get();
      m->name = child->name;
      mine->childByName[Folded(child->name)] = m;
    }
    TakeTheirs(m, *child, changed);
  }
  static const Key kNone;
  for (const auto& child : mine->children)
    if (theirs.childByName.count(Folded(child->name)) == 0) TakeTheirs(child.get(), kNone, changed);
}

// Before a write: if another process wrote the file since this run last
// read or wrote it, its values are taken in. False, with the reason, when
// the file there now is one the start would not have replaced either: it
// is then left as it is. (Not a regular file: the write says so itself.)
bool TakeOtherWrites(Registry& r, std::string* why) {
  struct stat st;
  if (lstat(r.target.c_str(), &st) != 0 || IdentityOf(st) == r.seen) return true;
  const char* changed = "another program has changed it into one ";
  if (S_ISLNK(st.st_mode)) {
    *why = changed + std::string("that is a link; it is left as it is");
    return false;
  }
  if (!S_ISREG(st.st_mode)) return true;  // the write says so itself
  if (static_cast<uint64_t>(st.st_size) > kMaxRegistryBytes) {
    *why = changed + std::string("larger than 16 MiB; it is left as it is");
    return false;
  }
  int fd = open(r.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return true;  // gone meanwhile: nothing to take in
  std::string text;
  bool read = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAll(fd, &text);
  int readError = errno;
  if (fd >= 0) close(fd);
  if (!read) {
    *why = changed + std::string("this run cannot read (") + std::strerror(readError) + "); it is left as it is";
    return false;
  }
  Key theirs;
  int badLine = 0;
  if (!LooksLikeSettings(text) || !Parse(text, &theirs, &badLine)) {
    *why = changed + std::string("this reader cannot make out; it is left as it is");
    return false;
  }
  TakeTheirs(&r.root, theirs, r.changed);
  return true;
}

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

enum class Written { kDone, kFailed, kStopped };

// Temporary file beside the target, fsync, rename over the target, fsync of
// the folder: a reader sees the old file or the new one, never half.
// Holds the folder's advisory lock for one write: other runs writing the
// same file take turns, so that what one takes in from the file is not
// replaced under it before its own rename. A run that holds it longer than
// kLockWaitMs (stopped, or on a stalled disk) is not waited for further.
constexpr int kLockWaitMs = 2000;

class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;  // a folder that cannot be opened is written without the turn
    for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += 10) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kLockWaitMs) {
        busy_ = errno == EWOULDBLOCK;
        return;
      }
      usleep(10000);
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int fd() const { return fd_; }
  bool busy() const { return busy_; }  // another run held it all the while

 private:
  int fd_;
  bool busy_ = false;
};

Written WriteFile(Registry& r, std::string* why) {
  const std::string& target = r.target;
  std::string folder = Folder(target);
  if (!MakeFolders(folder)) {
    *why = Reason(("cannot make the folder " + folder).c_str());
    return Written::kFailed;
  }
  FolderLock lock(folder);
  if (lock.busy()) {
    *why = "another run has been writing it for " + std::to_string(kLockWaitMs / 1000) + " s";
    return Written::kFailed;
  }
  if (!TakeOtherWrites(r, why)) return Written::kFailed;
  // A file the next start would not read is not written: the old one stays.
  std::string text = Serialize(r.root);
  if (text.size() > kMaxRegistryBytes) {
    *why = "it would be larger than 16 MiB, which the next start does not read";
    return Written::kFailed;
  }
  if (CountKeys(r.root) > kMaxKeys) {
    *why = "it would hold more than " + std::to_string(kMaxKeys) + " keys, which the next start does not read";
    return Written::kFailed;
  }
  struct stat st;
  bool exists = lstat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    *why = "it is no longer a regular file";
    return Written::kFailed;
  }
  std::string temp = TemporaryName(target, getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = Reason("cannot create a file beside it");
    return Written::kFailed;
  }
  // The file keeps the permissions it had.
  if (exists && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
  bool ok = WriteAll(fd, text);
  if (ok) ok = fsync(fd) == 0;
  if (!ok) *why = Reason("cannot write");
  // The file as this run leaves it: the rename keeps what fstat says.
  struct stat written;
  FileIdentity mine = ok && fstat(fd, &written) == 0 ? IdentityOf(written) : FileIdentity{};
  if (close(fd) != 0 && ok) {
    ok = false;
    *why = Reason("cannot write");
  }
  if (ok && r.crashAfterTemporary) return Written::kStopped;
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    *why = Reason("cannot replace it");
  }
  if (!ok) {
    unlink(temp.c_str());
    return Written::kFailed;
  }
  if (lock.fd() >= 0) fsync(lock.fd());
  r.seen = mine;
  r.changed.clear();
  ++r.writes;
  return Written::kDone;
}

std::string FileName(const Registry& r) {
  return r.target == r.path || r.target.empty() ? r.path : r.path + " (" + r.target + ")";
}

// Writes what is pending. At idle, only a whole batch (no key open) and
// not again after a failure until something changes.
bool Flush(Registry& r, bool idle) {
  if (!r.pending) return true;
  if (r.target.empty()) {
    r.pending = false;
    return true;
  }
  if (idle && (!r.retryAtIdle || !r.handles.empty())) return !r.saveFailed;
  std::string why;
  switch (WriteFile(r, &why)) {
    case Written::kDone:
      r.pending = false;
      r.saveFailed = false;
      return true;
    case Written::kStopped:  // as if the process had died there: the run's changes are gone
      r.pending = false;
      return true;
    case Written::kFailed: break;
  }
  r.saveFailed = true;
  r.retryAtIdle = false;
  r.failure = why;
  if (!r.toldSaveFailure) {
    r.toldSaveFailure = true;
    std::fprintf(stderr, "lumora: the settings could not be saved to %s (%s); the file keeps what it held before\n",
                 ShownOnTerminal(FileName(r), 4096).c_str(), ShownOnTerminal(why, 4096).c_str());
  }
  return false;
}

void Changed(Registry& r) {
  r.pending = true;
  r.retryAtIdle = true;
}

void FlushAtExit() { Flush(TheRegistry(), false); }

Handle* Lookup(HKEY key) {
  Registry& r = TheRegistry();
  Load(r);
  static Handle root;
  if (key == HKEY_CURRENT_USER) {
    root = {&r.root, KEY_ALL_ACCESS, 0};
    return &root;
  }
  auto it = r.handles.find(reinterpret_cast<uintptr_t>(key));
  return it == r.handles.end() ? nullptr : &it->second;
}

HKEY NewHandle(Key* key, REGSAM access, size_t depth) {
  Registry& r = TheRegistry();
  uintptr_t id = r.nextHandle;
  r.nextHandle += 0x10;
  r.handles[id] = {key, access, depth};
  return reinterpret_cast<HKEY>(id);
}

std::u16string NameOf(LPCWSTR name) { return name == nullptr ? std::u16string() : std::u16string(name); }

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Handle* h = Lookup(key);
  if (h == nullptr) return ERROR_INVALID_HANDLE;
  Key* k = h->key;
  std::vector<std::u16string> parts = SplitPath(subKey);
  for (const std::u16string& part : parts) {
    k = Child(k, part);
    if (k == nullptr) return ERROR_FILE_NOT_FOUND;
  }
  *result = NewHandle(k, access, h->depth + parts.size());
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, void*, HKEY* result,
                     DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Handle* h = Lookup(key);
  if (h == nullptr) return ERROR_INVALID_HANDLE;
  size_t made = 0;
  std::vector<std::u16string> parts = SplitPath(subKey);
  Key* k = MakePath(h->key, h->depth, parts, &made);
  if (k == nullptr) return ERROR_INVALID_PARAMETER;  // deeper or longer than a key can be
  if (made > 0) Changed(TheRegistry());
  if (disposition) *disposition = made > 0 ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(k, access, h->depth + parts.size());
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  return TheRegistry().handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  Handle* h = Lookup(key);
  if (h == nullptr) return ERROR_INVALID_HANDLE;
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  Value* v = FindValue(h->key, NameOf(name));
  if (v == nullptr) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  DWORD needed = static_cast<DWORD>(v->data.size());
  if (data == nullptr) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed > 0) std::memcpy(data, v->data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  Handle* h = Lookup(key);
  if (h == nullptr) return ERROR_INVALID_HANDLE;
  if ((h->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  std::u16string n = NameOf(name);
  Value* v = FindValue(h->key, n);
  if (v == nullptr) {
    v = AddValue(h->key, Value{n, REG_NONE, {}});
  } else if (v->type == type && v->data.size() == size && (size == 0 || std::memcmp(v->data.data(), data, size) == 0)) {
    return ERROR_SUCCESS;  // as stored: nothing to write
  }
  v->type = type;
  v->data.assign(data, data + size);
  TheRegistry().changed[h->key].insert(Folded(n));
  Changed(TheRegistry());
  return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  Handle* h = Lookup(key);
  if (h == nullptr) return ERROR_INVALID_HANDLE;
  if ((h->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (!RemoveValue(h->key, NameOf(name))) return ERROR_FILE_NOT_FOUND;
  TheRegistry().changed[h->key].insert(Folded(NameOf(name)));
  Changed(TheRegistry());
  return ERROR_SUCCESS;
}

void PlatformUseRegistryFile(const std::string& path) {
  Registry& r = TheRegistry();
  Flush(r, false);  // what the file in use still lacks goes to it first
  r.pending = false;
  r.saveFailed = r.toldSaveFailure = false;
  r.retryAtIdle = true;
  r.failure.clear();
  r.unused.clear();
  r.target.clear();
  r.root = Key();
  r.changed.clear();
  r.seen = FileIdentity{};
  r.handles.clear();
  r.path = path;
  r.pathChosen = true;
  r.loaded = false;
}

std::string PlatformRegistryPath() {
  Registry& r = TheRegistry();
  return r.pathChosen ? r.path : DefaultPath();
}

bool ParseRegistryFile(const std::string& text, std::string* canonical) {
  Key root;
  int badLine = 0;
  if (!Parse(text, &root, &badLine)) return false;
  if (canonical) *canonical = Serialize(root);
  return true;
}

void TestRegistryStopBeforeRename(bool stop) { TheRegistry().crashAfterTemporary = stop; }

void TestUseDefaultRegistryFile() {
  PlatformUseRegistryFile("");
  TheRegistry().pathChosen = false;
}

void FlushRegistryAtIdle() { Flush(TheRegistry(), true); }

bool FlushRegistry() { return Flush(TheRegistry(), false); }

bool RegistryHasNotice() {
  const Registry& r = TheRegistry();
  return r.saveFailed || !r.unused.empty();
}

void ShowUnsavedRegistry() {
  Registry& r = TheRegistry();
  std::string text;
  if (r.saveFailed) {
    text = "The settings of this run could not be saved to " + FileName(r) + ": " + r.failure +
           ".\n\nThe file keeps the settings it held before.";
  } else if (!r.unused.empty()) {
    text = "When the reader started, " + r.unused + ".";
  } else {
    return;
  }
  std::u16string unicode;
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0xFFFD;
    if (!ReadUtf8(text, &i, &c)) ++i;  // a path need not be UTF-8
    AppendUtf16(c, &unicode);
  }
  MessageBoxW(nullptr, unicode.c_str(), r.saveFailed ? u"Settings not saved" : u"Settings file not used",
              MB_OK | MB_ICONSTOP);
}

unsigned long TestRegistryWrites() { return TheRegistry().writes; }

void TestUseRegistryText(const std::string& text) {
  PlatformUseRegistryFile("");
  Registry& r = TheRegistry();
  Load(r);
  Key parsed;
  int badLine = 0;
  if (Parse(text, &parsed, &badLine)) r.root = std::move(parsed);
  r.changed.clear();
}

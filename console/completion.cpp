#include "console/completion.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "text/answer_text.h"

namespace textio {

namespace {

/// Whether the reader would take less than the whole of name unquoted: it
/// ends at a separator or a slash, a leading quote starts a quoted name, and
/// leading digits before an asterisk are a repeat count.
bool needs_quotes(std::string_view name) {
  if (std::any_of(name.begin(), name.end(), ends_unquoted_value)) return true;
  if (!name.empty() && (name.front() == '\'' || name.front() == '"')) return true;
  const std::size_t digits = name.find_first_not_of("0123456789");
  return digits != 0 && digits != std::string_view::npos && name[digits] == '*';
}

struct Word {
  std::size_t start = 0;  ///< where the word begins, its opening quote included
  char quote = 0;         ///< the quote it opens with, 0 when unquoted
  bool closed = false;    ///< its closing quote is typed already
  std::string text;       ///< the name as the reader would take it so far
};

/// The last word of the line, read as the answer reader reads values: a
/// quote opens a name only where a value starts. Slashes stay in the word,
/// since a person typing one is typing a path.
Word last_word(std::string_view line) {
  Word w;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (w.quote != 0 && !w.closed) {
      if (c == w.quote) {
        if (i + 1 < line.size() && line[i + 1] == w.quote) {
          ++i;
        } else {
          w.closed = true;
        }
      }
      continue;
    }
    if (separates_values(c)) {
      w = Word{i + 1, 0, false, {}};
    } else if (i == w.start && (c == '\'' || c == '"')) {
      w.quote = c;
    }
  }
  const std::string_view typed = line.substr(w.start);
  if (w.quote == 0) {
    w.text = typed;
    return w;
  }
  for (std::size_t i = 1; i < typed.size(); ++i) {
    w.text += typed[i];
    if (typed[i] == w.quote) ++i;  // a doubled quote stands for one
  }
  return w;
}

struct Entry {
  std::string name;  ///< as in the folder, a folder's with its slash
  bool folder = false;
};

/// The entries of folder whose names start with stem; names starting with
/// a dot only when the stem does.
std::vector<Entry> matching_entries(const std::string& folder, std::string_view stem) {
  std::vector<Entry> found;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return found;
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string_view name = e->d_name;
    if (name == "." || name == ".." || !name.starts_with(stem)) continue;
    if (name.front() == '.' && !stem.starts_with('.')) continue;
    bool folder_entry = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st {};
      const std::string path = folder + "/" + std::string(name);
      folder_entry = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    found.push_back({std::string(name) + (folder_entry ? "/" : ""), folder_entry});
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return found;
}

/// The longest prefix that all names share, not ending inside a UTF-8
/// character (the editor inserts whole characters only).
std::string common_prefix(const std::vector<Entry>& entries) {
  std::string prefix = entries.front().name;
  for (const Entry& e : entries) {
    const auto diff = std::mismatch(prefix.begin(), prefix.end(), e.name.begin(), e.name.end());
    prefix.erase(diff.first, prefix.end());
  }
  const std::string& first = entries.front().name;
  while (!prefix.empty() && prefix.size() < first.size() &&
         (static_cast<unsigned char>(first[prefix.size()]) & 0xC0) == 0x80)
    prefix.pop_back();
  return prefix;
}

}  // namespace

Completion complete_name(std::string_view before_cursor, const std::string& base) {
  Completion c;
  const Word w = last_word(before_cursor);
  if (w.closed) return c;

  const std::size_t slash = w.text.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : w.text.substr(0, slash + 1);
  const std::string stem = w.text.substr(dir.size());
  std::string folder = base;
  if (!dir.empty()) folder = dir.front() == '/' ? dir : base + "/" + dir;
  const std::vector<Entry> entries = matching_entries(folder, stem);
  if (entries.empty()) return c;

  const bool unique = entries.size() == 1;
  const std::string completed = dir + (unique ? entries.front().name : common_prefix(entries));
  char quote = w.quote;
  if (quote == 0 && needs_quotes(completed))
    quote = completed.find('\'') != std::string::npos && completed.find('"') == std::string::npos ? '"'
                                                                                                 : '\'';
  std::string word;
  if (quote == 0) {
    word = completed;
  } else {
    word += quote;
    for (const char ch : completed) {
      word += ch;
      if (ch == quote) word += quote;
    }
    if (unique && !entries.front().folder) word += quote;
  }

  if (word != before_cursor.substr(w.start)) {
    c.erase = before_cursor.size() - w.start;
    c.insert = std::move(word);
  } else if (!unique) {
    for (const Entry& e : entries) c.choices.push_back(e.name);
  }
  return c;
}

}  // namespace textio

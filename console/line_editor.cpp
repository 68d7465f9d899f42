#include "console/line_editor.h"

#include <fcntl.h>
#include <histedit.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "console/completion.h"
#include "console/last_words.h"
#include "text/answer_text.h"
#include "text/wide_bytes.h"

namespace textio {

namespace {

// -- the terminal as found, put back by the signal handlers ---------------

/// The signals that end or suspend the process while the terminal is in the
/// editor's mode: from the keyboard, from outside, and the faults of a crash.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP,
                            SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kSignalCount = std::size(kSignals);

/// Set before the handlers are installed and left alone while they are.
termios found_settings;
struct sigaction our_action;
struct sigaction previous_actions[kSignalCount];
bool handled[kSignalCount];

bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

/// Puts the terminal back, then lets the signal take the action it had
/// before (by default: end the process, or stop it for Ctrl-Z). A process
/// that is continued takes the editor's settings back and reads on.
extern "C" void on_signal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  std::size_t i = 0;
  while (i < kSignalCount && kSignals[i] != sig) ++i;
  termios editing{};
  const bool editing_known = ::tcgetattr(STDIN_FILENO, &editing) == 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &found_settings);
  /// Ctrl-C or a termination ends the run: the person is told how to go on.
  if (sig == SIGINT || sig == SIGTERM) say_last_words();
  ::sigaction(sig, &previous_actions[i], nullptr);
  // A fault of the processor comes again when the handler returns, to the
  // earlier action and with its own context; a signal sent is sent again.
  if (is_fault(sig) && info != nullptr && info->si_code > 0) {
    errno = saved_errno;
    return;
  }
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(sig);
  ::sigaction(sig, &our_action, nullptr);
  if (editing_known) ::tcsetattr(STDIN_FILENO, TCSANOW, &editing);
  errno = saved_errno;
}

void install_handlers() {
  our_action = {};
  our_action.sa_sigaction = on_signal;
  our_action.sa_flags = SA_SIGINFO | SA_RESTART;  // a read the editor is in goes on after a stop
  sigemptyset(&our_action.sa_mask);
  for (const int sig : kSignals) sigaddset(&our_action.sa_mask, sig);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    handled[i] = false;
    if (::sigaction(kSignals[i], nullptr, &previous_actions[i]) != 0) continue;
    if (previous_actions[i].sa_handler == SIG_IGN) continue;  // ignored by whoever started us: stays so
    handled[i] = ::sigaction(kSignals[i], &our_action, nullptr) == 0;
  }
}

void remove_handlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i)
    if (handled[i]) ::sigaction(kSignals[i], &previous_actions[i], nullptr);
}

// -- editing functions bound to keys ---------------------------------------

/// How many characters (the editor counts in characters) the last bytes
/// before the cursor make, bytes of them.
int characters(EditLine* el, std::size_t bytes) {
  const LineInfoW* li = el_wline(el);
  const wchar_t* from = li->cursor;
  for (std::size_t counted = 0; from > li->buffer && counted < bytes;) {
    std::string one;  // short: never allocated
    append_bytes(one, *--from);
    counted += one.size();
  }
  return static_cast<int>(li->cursor - from);
}

/// The bytes of the line up to the cursor, as the line will be returned;
/// valid until the next call. Empty when memory ran out.
std::string_view before_cursor(EditLine* el) {
  static std::string bytes;
  const LineInfoW* li = el_wline(el);
  try {
    bytes = encode_chars({li->buffer, static_cast<std::size_t>(li->cursor - li->buffer)});
  } catch (...) {
    bytes.clear();
  }
  return bytes;
}

/// Ctrl-D: the end of the input on an empty line, as at a shell; elsewhere
/// it deletes the character under the cursor. The editor's own binding would
/// echo "^D" before the diagnostic of the stop.
unsigned char end_or_delete(EditLine* el, int) {
  const LineInfo* li = el_line(el);
  if (li->buffer == li->lastchar) return CC_EOF;
  if (li->cursor == li->lastchar) return CC_NORM;
  el_cursor(el, 1);
  el_deletestr(el, 1);
  return CC_REFRESH;
}

/// Ctrl-W: deletes the value before the cursor, back to the separator before
/// it as the reader splits values (the editor's own word ends at a slash or
/// a quote; a slash here stays, as in a path).
unsigned char delete_value(EditLine* el, int) {
  const std::string_view line = before_cursor(el);
  std::size_t from = line.size();
  while (from > 0 && separates_values(line[from - 1])) --from;
  while (from > 0 && !separates_values(line[from - 1])) --from;
  if (from == line.size()) return CC_ERROR;
  el_deletestr(el, characters(el, line.size() - from));
  return CC_REFRESH;
}

/// Shows the names that a Tab could not choose between, in columns below
/// the line; the editor then draws the line again under them.
void show_choices(const std::vector<std::string>& names) {
  winsize ws{};
  const std::size_t width = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
  std::size_t widest = 0;
  for (const std::string& n : names) widest = std::max(widest, n.size());
  const std::size_t column = widest + 2;
  const std::size_t columns = std::max<std::size_t>(1, width / column);
  const std::size_t rows = (names.size() + columns - 1) / columns;
  std::string text = "\n";
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t i = c * rows + r;
      if (i >= names.size()) break;
      text += names[i];
      if (c + 1 < columns && i + rows < names.size()) text.append(column - names[i].size(), ' ');
    }
    text += '\n';
  }
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

/// Tab: completes the file or folder name before the cursor. A tab that
/// arrives with more input already waiting is part of pasted text, where it
/// separates values as in a file: it is kept as a tab.
unsigned char complete(EditLine* el, int) {
  try {
    int waiting = 0;
    if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0)
      return el_insertstr(el, "\t") == 0 ? CC_REFRESH : CC_ERROR;
    const std::string_view line = before_cursor(el);
    const Completion c = complete_name(line, ".");
    if (c.erase > 0 || !c.insert.empty()) {
      if (c.erase > 0) el_deletestr(el, characters(el, c.erase));
      if (!c.insert.empty() && el_winsertstr(el, decode_bytes(c.insert).c_str()) != 0) return CC_REFRESH_BEEP;
      return CC_REFRESH;
    }
    if (!c.choices.empty()) {
      show_choices(c.choices);
      return CC_REDISPLAY;
    }
  } catch (...) {
    // out of memory while listing a folder: no completion, the line stays
  }
  return CC_ERROR;
}

/// What the editor's functions reach through its client data.
struct EditorData {
  WideDecoder decoder;
  std::wstring prefill;  ///< the next line's starting text, until it is put in
};

EditorData& data_of(EditLine* el) {
  void* data = nullptr;
  el_get(el, EL_CLIENTDATA, &data);
  return *static_cast<EditorData*>(data);
}

/// A key sequence no terminal sends, bound to put_prefill: the only key
/// pushed to start a line with the file's answer.
constexpr const char* kPrefillKey = "\\e[=prefill~";
constexpr const wchar_t* kPrefillKeyPushed = L"\033[=prefill~";

/// Puts the line's starting text in as text: pushed as keys, a tab in it
/// would complete a name and other control bytes would edit the line.
unsigned char put_prefill(EditLine* el, int) {
  EditorData& data = data_of(el);
  if (data.prefill.empty()) return CC_NORM;
  const int status = el_winsertstr(el, data.prefill.c_str());
  data.prefill.clear();
  return status == 0 ? CC_REFRESH : CC_ERROR;
}

/// The prompt lines are the dialogue's own, written before the editor reads.
char* no_prompt(EditLine*) {
  static char none[] = "";
  return none;
}

// -- characters ------------------------------------------------------------

/// The locale the editor works in (InLocale): the character type of the
/// environment's, nothing else; the rest of the program runs in the C
/// locale throughout. The plain C locale knows no characters beyond ASCII:
/// there the editor takes UTF-8, which is what a terminal nearly always
/// sends, so that a letter with an accent is one character to move over
/// and delete. What a character set cannot decode is kept all the same
/// (see read_key).
locale_t editor_locale() {
  if (const locale_t l = ctype_locale("")) {
    bool ascii = false;
    {
      const InLocale in(l);  // a static program's nl_langinfo_l reads the global locale
      ascii = std::strcmp(::nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0;
    }
    if (!ascii) return l;
    ::freelocale(l);
  }
  const locale_t l = ctype_locale("C.UTF-8");
  return l != nullptr ? l : ctype_locale("C");
}

/// Reads a key for the editor. The editor's own reader drops every byte
/// its character set cannot decode (any byte beyond ASCII in the C locale,
/// Latin-1 letters in a UTF-8 one), and takes the controls from 0x80 to
/// 0x9F for keys with the meta bit. Here such a byte stands for itself as
/// a code point the editor inserts like any letter (shown as \U+DCxx) and
/// the line is turned back into bytes by the same table: the line returned
/// holds exactly the bytes typed, as a pipe would give them, and editing
/// still works on the rest of the line (as it would not if such a line
/// were read without the editor).
int read_key(EditLine* el, wchar_t* c) {
  WideDecoder& decoder = data_of(el).decoder;
  for (;;) {
    if (decoder.take(*c)) return 1;
    unsigned char byte = 0;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);  // one byte: what waits stays in the terminal's queue
    if (n == 1) {
      decoder.push(byte);
      continue;
    }
    *c = L'\0';
    if (n == 0) {
      if (decoder.finish()) continue;
      return 0;
    }
    if (errno == EINTR) continue;
    // Left non-blocking by another program: wait for keys, as the editor's
    // own reader does.
    const int flags = errno == EAGAIN || errno == EWOULDBLOCK ? ::fcntl(STDIN_FILENO, F_GETFL) : -1;
    if (flags == -1 || ::fcntl(STDIN_FILENO, F_SETFL, flags & ~O_NONBLOCK) == -1) return -1;
  }
}

// -- the editor ------------------------------------------------------------

class LineEditor final : public LineSource {
 public:
  LineEditor() = default;
  ~LineEditor() override;
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  /// False when the editor could not be set up; the terminal is then as found.
  bool open();
  std::string_view next_line() override;
  void remember(std::string_view lines) override;
  void prefill(std::string_view text) override;

 private:
  locale_t locale_ = nullptr;
  EditorData data_;
  FILE* errors_ = nullptr;
  HistoryW* history_ = nullptr;
  EditLine* el_ = nullptr;
  std::string line_;
};

bool LineEditor::open() {
  if (::tcgetattr(STDIN_FILENO, &found_settings) != 0) return false;
  locale_ = editor_locale();
  // The editor makes its key map by the printable characters of the
  // character set: it is set up in the one it reads by.
  const InLocale in(locale_);
  // The editor reports an unknown terminal type on its error stream; the
  // dialogue's standard error is for the diagnostic of a stop only.
  errors_ = std::fopen("/dev/null", "w");
  install_handlers();
  el_ = el_init("trishear-options", stdin, stdout, errors_ != nullptr ? errors_ : stderr);
  history_ = history_winit();
  if (el_ == nullptr || history_ == nullptr) return false;
  // History holds the editor's characters, escaped bytes included.
  HistEventW ev;
  history_w(history_, &ev, H_SETSIZE, 1000);
  history_w(history_, &ev, H_SETUNIQUE, 1);
  el_wset(el_, EL_HIST, history_w, history_);
  el_wset(el_, EL_CLIENTDATA, &data_);
  el_wset(el_, EL_GETCFN, read_key);
  el_set(el_, EL_EDITOR, "emacs");
  el_set(el_, EL_SIGNAL, 0);
  el_set(el_, EL_PROMPT, no_prompt);
  // Between two lines the terminal stays uncooked and silent: pasted lines
  // that arrive while an answer is handled are neither echoed a second time
  // nor cut to the kernel's line length.
  el_set(el_, EL_SETTY, "-x", "-icanon", "-echo", nullptr);

  // Added through the wide interface, which keeps the names as given: the
  // narrow one copies them and never frees the copies.
  el_wset(el_, EL_ADDFN, L"answer-complete", L"Complete a file or folder name", complete);
  el_wset(el_, EL_ADDFN, L"answer-end-or-delete", L"End of input, or delete a character", end_or_delete);
  el_wset(el_, EL_ADDFN, L"answer-delete-value", L"Delete the value before the cursor", delete_value);
  el_set(el_, EL_BIND, "^I", "answer-complete", nullptr);
  el_set(el_, EL_BIND, "^D", "answer-end-or-delete", nullptr);
  el_set(el_, EL_BIND, "^W", "answer-delete-value", nullptr);
  el_set(el_, EL_BIND, "^U", "vi-kill-line-prev", nullptr);
  el_wset(el_, EL_ADDFN, L"answer-prefill", L"Start the line with the file's answer", put_prefill);
  el_set(el_, EL_BIND, kPrefillKey, "answer-prefill", nullptr);
  // Home, End and Delete as the common terminals send them, whatever the
  // terminal description says.
  for (const char* key : {"\\e[H", "\\eOH", "\\e[1~", "\\e[7~"})
    el_set(el_, EL_BIND, key, "ed-move-to-beg", nullptr);
  for (const char* key : {"\\e[F", "\\eOF", "\\e[4~", "\\e[8~"})
    el_set(el_, EL_BIND, key, "ed-move-to-end", nullptr);
  el_set(el_, EL_BIND, "\\e[3~", "ed-delete-next-char", nullptr);
  return true;
}

LineEditor::~LineEditor() {
  {
    const InLocale in(locale_);
    if (el_ != nullptr) el_end(el_);
    if (history_ != nullptr) history_wend(history_);
  }
  if (locale_ != nullptr) ::freelocale(locale_);
  if (errors_ != nullptr) std::fclose(errors_);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &found_settings);
  remove_handlers();
}

std::string_view LineEditor::next_line() {
  const InLocale in(locale_);
  int count = 0;
  /// The line starts with it, cursor at its end.
  if (!data_.prefill.empty()) el_wpush(el_, kPrefillKeyPushed);
  const wchar_t* typed = el_wgets(el_, &count);
  if (typed == nullptr || count <= 0) return {};
  std::wstring_view chars(typed, static_cast<std::size_t>(count));
  if (chars.back() == L'\n') chars.remove_suffix(1);
  line_ = encode_chars(chars);
  if (line_.find_first_not_of(" \t\r") != std::string::npos) {
    HistEventW ev;
    history_w(history_, &ev, H_ENTER, std::wstring(chars).c_str());
  }
  line_ += '\n';
  return line_;
}

void LineEditor::prefill(std::string_view text) {
  const InLocale in(locale_);
  data_.prefill = decode_bytes(text);
}

void LineEditor::remember(std::string_view lines) {
  const InLocale in(locale_);
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    HistEventW ev;
    history_w(history_, &ev, H_ENTER, decode_bytes(line).c_str());
  }
}

}  // namespace

std::unique_ptr<LineSource> open_line_editor() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
  auto editor = std::make_unique<LineEditor>();
  if (!editor->open()) return nullptr;
  return editor;
}

}  // namespace textio

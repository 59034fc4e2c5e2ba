/*
 * Turns script text into checked lines, then runs them against the world frame by frame. loadText
 * checks each line against the command table, so a command must be registered before a script that
 * uses it is loaded, and then pairs the repeat blocks. poll runs handlers from m_current onward,
 * giving each a Call that reads the line's words and its frame counters, until one waits or the
 * script ends. Handlers report trouble by throwing through Call; poll turns that into a status and
 * message that stay until the next load.
 */
#include "app/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/ScriptCommands.h"
#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace app {
namespace {

// Thrown through a handler; the runner turns them into its outcome.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Kept apart from Failure because poll maps the two differently: Failure gives Failed (exit code
// 1), Usage gives Error (exit code 2). During a load-time check both become a ScriptError.
struct Usage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr std::string_view kRepeat = "repeat";
constexpr std::string_view kEnd = "end";

// The whole word must be used up, so "12x" is refused although from_chars would read 12 from it. A
// value that does not fit an int is refused through ec.
bool parseInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return !s.empty() && ec == std::errc() && p == end;
}

bool parseNumber(const std::string& s, float& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = engine::fromChars(s.data(), end, out);
  // isfinite refuses "inf" and "nan", so range checks such as requireNonNegative need not deal
  // with them.
  return !s.empty() && ec == std::errc() && p == end && std::isfinite(out);
}

bool parseBool(const std::string& s, bool& out) {
  if (s == "true")
    out = true;
  else if (s == "false")
    out = false;
  else
    return false;
  return true;
}

struct Token {
  std::string text;
  std::size_t start;
};

// Words split at spaces and tabs; "a word with spaces" in double quotes.
std::vector<Token> tokenize(const std::string& text, std::string& error) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t start = i;
    // A quote opens a quoted word only at the start of a word; in a"b it is an ordinary character.
    // There is no escape for a quote inside quotes, and "" gives an empty word.
    if (text[i] == '"') {
      auto close = text.find('"', i + 1);
      if (close == std::string::npos) {
        error = "a quoted word has no closing \"";
        return out;
      }
      // start points at the opening quote, not the text after it, so a Rest argument cut from
      // there keeps its quotes.
      out.push_back({text.substr(i + 1, close - i - 1), start});
      i = close + 1;
      if (i < text.size() && text[i] != ' ' && text[i] != '\t') {
        error = "put a space after a closing \"";
        return out;
      }
      continue;
    }
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    out.push_back({text.substr(start, i - start), start});
  }
  return out;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  // A blank string has no first character to keep, and substr(npos) would throw.
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string usageOf(const std::string& name, const ScriptRunner::Command& c) {
  std::string s = name;
  if (c.anyWords) return s + " ...";
  for (const auto& a : c.args) {
    // Optional arguments get brackets and Rest gets dots, as in "monkey FRAMES [SEED]".
    std::string n = a.kind == ScriptRunner::Kind::Rest ? a.name + "..." : a.name;
    s += a.optional ? " [" + n + "]" : " " + n;
  }
  return s;
}

const char* kindText(ScriptRunner::Kind k) {
  switch (k) {
    case ScriptRunner::Kind::Int:
      return "a whole number";
    case ScriptRunner::Kind::Number:
      return "a number";
    case ScriptRunner::Kind::Bool:
      return "true or false";
    default:
      return "a word";
  }
}

}  // namespace

// ---------------------------------------------------------------- Call

const std::string& ScriptRunner::Call::word(std::size_t i) const {
  // Indexes start at 0 but the message counts from 1. A handler with an optional argument asks
  // has(i) first, or its absence ends here.
  if (i >= m_words.size()) usage("argument " + std::to_string(i + 1) + " is missing");
  return m_words[i];
}

// Words are stored as text and converted at each call. For an argument declared Int the load has
// already checked the form, so the error here mainly serves commands that take any words.
int ScriptRunner::Call::integer(std::size_t i) const {
  int v = 0;
  if (!parseInt(word(i), v)) usage("'" + word(i) + "' is not a whole number");
  return v;
}

float ScriptRunner::Call::number(std::size_t i) const {
  float v = 0.f;
  if (!parseNumber(word(i), v)) usage("'" + word(i) + "' is not a number");
  return v;
}

bool ScriptRunner::Call::boolean(std::size_t i) const {
  bool v = false;
  if (!parseBool(word(i), v)) usage("'" + word(i) + "' is not true or false");
  return v;
}

void ScriptRunner::Call::fail(const std::string& found) const { throw Failure(found); }
void ScriptRunner::Call::usage(const std::string& message) const { throw Usage(message); }

engine::Object& ScriptRunner::Call::object(std::size_t i) const {
  engine::Object* o = world().findPath(word(i)).get();
  // This is a failure and not a usage error, because whether the object exists depends on the
  // world at this moment, not on how the line is written.
  if (o == nullptr) fail("no object at '" + word(i) + "'");
  return *o;
}

void ScriptRunner::Call::requireNonNegative(std::size_t i) const {
  if (number(i) < 0.f) usage(word(i) + " must be 0 or more");
}

// ---------------------------------------------------------------- runner

ScriptRunner::ScriptRunner(engine::World& world) : m_world(world) {
  // Blocks: poll() runs them itself; the handlers are never called.
  addCommand(std::string(kRepeat), {{integer("COUNT")},
                                    "run the lines up to the matching end COUNT times (1 or more)",
                                    [](Call&) { return Step::Done; },
                                    [](const Call& c) {
                                      if (c.integer(0) < 1) c.usage("COUNT must be 1 or more");
                                    }});
  addCommand(std::string(kEnd), {{}, "close the innermost repeat", [](Call&) { return Step::Done; }});
  addEngineCommands(*this);
  addUiCommands(*this);
  addAdsCommands(*this);
  addVehicleCommands(*this);
  addAutopilotCommands(*this);
  addSoakCommands(*this);
  m_logStart = engine::log::lineCount();
}

void ScriptRunner::addCommand(std::string name, Command command) {
  // An existing name is overwritten. Lines keep only the command's name, so a replacement made
  // after loading also runs for lines already loaded, whose words were checked against the old
  // arguments.
  m_commands[std::move(name)] = std::move(command);
}

void ScriptRunner::addCommand(std::string name, Handler handler) {
  Command c;
  c.run = std::move(handler);
  c.anyWords = true;
  addCommand(std::move(name), std::move(c));
}

std::string ScriptRunner::where(const Line& line) const {
  return "script " + m_label + ":" + std::to_string(line.number) + ": " + trim(line.text);
}

void ScriptRunner::lineError(const Line& line, const std::string& message) const {
  throw ScriptError(where(line) + ": " + message);
}

ScriptRunner::Line ScriptRunner::parseLine(int number, const std::string& text) const {
  Line line;
  line.number = number;
  line.text = text;
  std::string error;
  std::vector<Token> tokens = tokenize(text, error);
  if (!error.empty()) lineError(line, error);
  // There is at least one token here, since loadText passes on no blank lines.
  line.command = tokens[0].text;
  auto it = m_commands.find(line.command);
  if (it == m_commands.end()) lineError(line, "unknown command '" + line.command + "' (see --help)");
  const Command& c = it->second;
  const std::string usage = "usage: " + usageOf(line.command, c);

  if (c.anyWords) {
    // Free-form: the handler checks its own words.
    for (std::size_t i = 1; i < tokens.size(); ++i) line.words.push_back(tokens[i].text);
  } else {
    std::size_t t = 1;
    for (std::size_t a = 0; a < c.args.size(); ++a) {
      const Arg& arg = c.args[a];
      if (t >= tokens.size()) {
        // Stops at the first absent optional argument without looking at later ones, so optional
        // arguments must come after the required ones.
        if (arg.optional) break;
        lineError(line, "missing " + arg.name + "; " + usage);
      }
      if (arg.kind == Kind::Rest) {
        // Cut from the raw text and not joined from tokens, so inner spacing and quotes survive as
        // written.
        line.words.push_back(trim(text.substr(tokens[t].start)));
        t = tokens.size();
        break;
      }
      const std::string& w = tokens[t].text;
      int i = 0;
      float f = 0.f;
      bool b = false;
      // The parsed values are dropped; only the form is tested. Any kind not named here is treated
      // as Bool, so a new Kind needs its own branch.
      bool ok = arg.kind == Kind::Word     ? !w.empty()
                : arg.kind == Kind::Int    ? parseInt(w, i)
                : arg.kind == Kind::Number ? parseNumber(w, f)
                                           : parseBool(w, b);
      if (!ok) lineError(line, arg.name + " must be " + kindText(arg.kind) + ", found '" + w + "'; " + usage);
      line.words.push_back(w);
      ++t;
    }
    if (t < tokens.size()) lineError(line, "too many arguments; " + usage);
  }
  if (c.check) {
    // Call holds a non-const runner, hence the cast in this const method. Frames and seconds are
    // 0, as no frame has run for the line.
    Call call(const_cast<ScriptRunner&>(*this), line.words, 0, 0.0);
    try {
      c.check(call);
    } catch (const Usage& e) {
      lineError(line, e.what());
    } catch (const Failure& e) {
      lineError(line, e.what());
    }
  }
  return line;
}

void ScriptRunner::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ScriptError("script " + file.string() + ": cannot open the file");
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw ScriptError("script " + file.string() + ": cannot read the file");
  // Set before the lines are parsed, so a command's check can already read folder().
  m_folder = file.parent_path();
  loadText(s.str(), file.string());
}

void ScriptRunner::loadText(const std::string& text, const std::string& fileLabel) {
  m_label = fileLabel;
  m_lines.clear();
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines are counted too, so messages give the line's number in the file.
    ++number;
    // The tokenizer does not split at a carriage return, so with CRLF files it would stick to the
    // last word.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string t = trim(raw);
    if (t.empty() || t[0] == '#') continue;
    m_lines.push_back(parseLine(number, raw));
  }
  // A stack of unclosed repeats, so each end pairs with the innermost one.
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].command == kRepeat) {
      open.push_back(i);
    } else if (m_lines[i].command == kEnd) {
      if (open.empty()) lineError(m_lines[i], "end without a repeat before it");
      m_lines[i].partner = open.back();
      m_lines[open.back()].partner = i;
      open.pop_back();
    }
  }
  if (!open.empty()) lineError(m_lines[open.back()], "this repeat has no end");
  m_passes.clear();
  m_current = 0;
  m_frames = 0;
  m_seconds = 0.0;
  m_stepPending = false;
  m_state.reset();
  m_status = Status::Running;
  m_message.clear();
  m_logStart = engine::log::lineCount();
}

void ScriptRunner::finish(Status status, const std::string& message) {
  m_status = status;
  m_message = message;
}

ScriptRunner::Status ScriptRunner::poll(float dt) {
  if (m_status != Status::Running) return m_status;
  // The frame a handler waited for is counted one poll later, after it has run. If a first call
  // waits with dt 0.02, the second sees frames() 1 and seconds() 0.02.
  if (m_stepPending) {
    ++m_frames;
    m_seconds += static_cast<double>(m_pendingDt);
    m_stepPending = false;
  }
  while (m_current < m_lines.size()) {
    const Line& line = m_lines[m_current];
    if (line.command == kRepeat) {
      // Reached once per entry to the block, as end jumps past this line. An inner repeat is
      // therefore pushed afresh, with its full count, on each outer pass.
      m_passes.push_back({m_current, std::stoi(line.words[0])});
      ++m_current;
      continue;
    }
    // With COUNT 3, left goes 3, 2, 1 with a jump back after the first two passes, then reaches 0
    // after the third and the block is popped. The load-time check for COUNT of 1 or more matters,
    // since the body runs before the count is tested.
    if (line.command == kEnd) {
      // A block whose body never waits still runs every pass, within this frame.
      if (--m_passes.back().left > 0) {
        m_current = m_passes.back().repeatLine + 1;
      } else {
        m_passes.pop_back();
        ++m_current;
      }
      continue;
    }
    const Command& command = m_commands.at(line.command);
    Call call(*this, line.words, m_frames, m_seconds);
    Step step = Step::Done;
    // Failure and Usage are themselves std::exceptions, so the general handler must stay last or
    // Usage would end as Failed.
    try {
      step = command.run(call);
    } catch (const Failure& e) {
      finish(Status::Failed, where(line) + ": " + e.what());
      return m_status;
    } catch (const Usage& e) {
      finish(Status::Error, where(line) + ": " + e.what());
      return m_status;
    } catch (const engine::DataError& e) {
      finish(Status::Error, where(line) + ": " + e.what());
      return m_status;
    } catch (const std::exception& e) {
      finish(Status::Failed, where(line) + ": " + e.what());
      return m_status;
    }
    // m_current and m_state stay as they are, so the next poll calls the same handler again with
    // its state intact.
    if (step == Step::Wait) {
      m_stepPending = true;
      m_pendingDt = dt;
      return m_status;
    }
    ++m_current;
    m_frames = 0;
    m_seconds = 0.0;
    // The next line must start with empty state, because handlers such as monkey use has_value()
    // to recognise their first call.
    m_state.reset();
  }
  finish(Status::Passed, {});
  return m_status;
}

int ScriptRunner::exitCode() const {
  switch (m_status) {
    case Status::Passed:
      return 0;
    case Status::Error:
      return 2;
    default:
      return 1;
  }
}

void ScriptRunner::stop(const std::string& reason) {
  if (m_status != Status::Running) return;
  // Otherwise no line is left to run, as with a script of only comments stopped before its first
  // poll, and that counts as passed.
  if (m_current < m_lines.size())
    finish(Status::Failed, where(m_lines[m_current]) + ": " + reason + " before this line was done");
  else
    finish(Status::Passed, {});
}

void ScriptRunner::requestScreenshot(const std::filesystem::path& file) {
  m_screenshotRequest = file;
  // Drops the previous outcome, so a command waiting for this screenshot cannot take the old one
  // for its own.
  m_screenshotResult.reset();
}

std::optional<std::filesystem::path> ScriptRunner::takeScreenshotRequest() {
  auto r = std::move(m_screenshotRequest);
  // A moved-from optional still holds a value, so without the reset the next call would report a
  // request again.
  m_screenshotRequest.reset();
  return r;
}

void ScriptRunner::screenshotTaken(const std::string& error) { m_screenshotResult = error; }

std::vector<std::string> ScriptRunner::logSinceStart() const { return engine::log::linesSince(m_logStart); }

std::string ScriptRunner::describeCommands() const {
  std::string out;
  for (const auto& [name, c] : m_commands) {
    std::string u = "  " + usageOf(name, c);
    if (!c.help.empty()) {
      // Help starts at column 34. A usage text of 33 characters still leaves one space; from 34 on
      // the help moves to its own line.
      if (u.size() < 34)
        u.resize(34, ' ');
      else
        u += "\n" + std::string(34, ' ');
      u += c.help;
    }
    out += u + "\n";
  }
  return out;
}

}  // namespace app

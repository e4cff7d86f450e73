/*
 * Keeps a table of named commands and runs typed lines against it. Submit moves the edited line
 * into the history and passes it to Execute, which splits it into words, calls the handler and
 * puts the echoed line and the result into the output buffer that Draw shows. The parse functions
 * at the end let handlers check their arguments without exceptions.
 */
#include "engine/ui/DebugConsole.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/render/UiRenderer.h"

namespace hc {

DebugConsole::DebugConsole() {
    // Reads commands_ when it runs, so commands added later are listed too, in name order as the
    // map keeps them.
    Add("help", "help", "lists the commands", [this](const std::vector<std::string>&) {
        std::string out;
        for (const auto& [name, c] : commands_)
            out += (out.empty() ? "" : "\n") + c.usage + "  - " + c.help;
        return out;
    });
}

void DebugConsole::Add(const std::string& name, std::string usage, std::string help, Handler run) {
    commands_[name] = Command{std::move(usage), std::move(help), std::move(run)};
}

std::string DebugConsole::Usage(std::string_view name) const {
    auto found = commands_.find(name);
    return "usage: " + (found == commands_.end() ? std::string(name) : found->second.usage);
}

void DebugConsole::Print(const std::string& text) {
    std::istringstream lines(text);
    // An empty text adds no line, and a trailing newline adds no blank one.
    for (std::string l; std::getline(lines, l);) output_.push_back(l);
    if (output_.size() > kMaxOutput)
        output_.erase(output_.begin(),
                      output_.begin() + static_cast<std::ptrdiff_t>(output_.size() - kMaxOutput));
}

std::string DebugConsole::Execute(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return {};
    // The echo bypasses the trimming in Print; the Print call below runs even for an empty result
    // and brings the buffer back to kMaxOutput.
    output_.push_back("> " + std::string(line));
    auto found = commands_.find(words.front());
    std::string out;
    if (found == commands_.end()) {
        out = "unknown command '" + words.front() + "'; type help for the list";
    } else {
        const std::vector<std::string> args(words.begin() + 1, words.end());
        out = found->second.run(args);
    }
    Print(out);
    return out;
}

void DebugConsole::Backspace() {
    // One whole UTF-8 character: its continuation bytes and its first byte.
    while (!line_.empty() && (static_cast<unsigned char>(line_.back()) & 0xC0) == 0x80)
        line_.pop_back();
    // After the loop this removes the first byte of a multi-byte character; for ASCII the loop
    // does nothing and this is the whole removal.
    if (!line_.empty()) line_.pop_back();
}

void DebugConsole::Submit() {
    // Copied and cleared before running, so a handler that edits the input line works on the new
    // one.
    const std::string line = line_;
    line_.clear();
    if (line.find_first_not_of(' ') == std::string::npos) return;
    history_.push_back(line);
    // An index equal to the history size means no entry is being recalled; the next HistoryBack
    // then yields this line.
    historyAt_ = history_.size();
    Execute(line);
}

void DebugConsole::HistoryBack() {
    if (historyAt_ == 0) return;
    line_ = history_[--historyAt_];
}

void DebugConsole::HistoryForward() {
    if (historyAt_ >= history_.size()) return;
    ++historyAt_;
    // Stepping past the newest entry gives an empty line; text typed before HistoryBack is not
    // kept.
    line_ = historyAt_ < history_.size() ? history_[historyAt_] : std::string();
}

void DebugConsole::Draw(UiRenderer& ui) const {
    if (!open_) return;
    // The top third of the canvas: output lines, newest at the bottom, above the input line.
    constexpr float kWidth = 960, kHeight = 200, kLine = 16, kSize = 13, kLeft = 10;
    ui.Rect({0, 0, kWidth, kHeight}, {0.02f, 0.03f, 0.06f, 0.82f});
    ui.Rect({0, kHeight, kWidth, 2}, {0.95f, 0.75f, 0.2f, 1});
    // (200 - 32) / 16 is 10.5, so 10 whole rows fit above the input line.
    const int rows = static_cast<int>((kHeight - 2 * kLine) / kLine);
    const int first = std::max(0, static_cast<int>(output_.size()) - rows);
    // Starts lower when there are fewer lines, so the newest stays next to the input: 10 lines
    // start at y 8, 3 lines at 120.
    float y = kHeight - 2 * kLine - kLine * static_cast<float>(output_.size() - first);
    for (std::size_t i = static_cast<std::size_t>(first); i < output_.size(); ++i, y += kLine)
        ui.Text(Vec2{kLeft, y + kLine * 0.5f}, output_[i], kSize, {0.85f, 0.88f, 0.92f, 1},
                TextAlign::TopLeft);
    ui.Text(Vec2{kLeft, kHeight - kLine * 1.2f}, "] " + line_ + "_", kSize + 1, {1, 0.9f, 0.45f, 1},
            TextAlign::TopLeft, true);
}

bool ParseConsoleNumber(std::string_view word, float& out) {
    float v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // The whole word must be consumed, so "12x" fails; from_chars accepts "inf" and "nan", hence
    // the finite test. On failure out keeps its value.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseConsoleInt(std::string_view word, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // "3.5" stops at the dot and fails, and a number too large for int sets ec.
    if (ec != std::errc() || end != word.data() + word.size()) return false;
    out = v;
    return true;
}

}  // namespace hc

#pragma once
// The testers' console: a line of typed text run as a command ("teleport 0 2 10"), with the
// output above it, drawn over the game. Commands are added by whoever owns them (the engine's
// few, each game folder its own), so new subsystems plug theirs in with Add.
//
// Drawing needs the UI renderer; running commands needs nothing but the handlers, so tests run
// lines directly with Execute.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

class UiRenderer;

class DebugConsole {
  public:
    // A command's work: gets the words after the command name, returns what to print (may be
    // empty). Bad arguments are answered with a line that starts with "usage: ".
    using Handler = std::function<std::string(const std::vector<std::string>& args)>;

    DebugConsole();

    // Adds a command, or replaces the one of the same name. `usage` shows the arguments
    // ("teleport X Y Z"), `help` says what it does in a few words.
    void Add(const std::string& name, std::string usage, std::string help, Handler run);
    bool Has(std::string_view name) const { return commands_.count(std::string(name)) > 0; }

    // Runs one line and returns what it printed (also kept in output()). Words are separated by
    // spaces; an empty line does nothing; an unknown command says so and points to "help".
    std::string Execute(std::string_view line);

    bool open() const { return open_; }
    void SetOpen(bool open) { open_ = open; }
    void Toggle() { open_ = !open_; }

    // Editing the input line (text is UTF-8).
    void Type(std::string_view text) { line_ += text; }
    void Backspace();  // removes the last character
    void Submit();     // runs the line, keeps it in the history and clears it
    void HistoryBack();
    void HistoryForward();
    const std::string& line() const { return line_; }

    // Everything printed, oldest first (the last kMaxOutput lines).
    const std::vector<std::string>& output() const { return output_; }
    static constexpr std::size_t kMaxOutput = 200;

    // Draws the console over the top of the canvas while it is open.
    void Draw(UiRenderer& ui) const;

    // "usage: <usage of name>" for handlers that reject their arguments.
    std::string Usage(std::string_view name) const;

  private:
    struct Command {
        std::string usage, help;
        Handler run;
    };
    void Print(const std::string& text);
    std::map<std::string, Command, std::less<>> commands_;
    std::vector<std::string> output_, history_;
    std::size_t historyAt_ = 0;
    std::string line_;
    bool open_ = false;
};

// Parses a whole number or a finite decimal number; false on anything else (for handlers).
bool ParseConsoleNumber(std::string_view word, float& out);
bool ParseConsoleInt(std::string_view word, int& out);

}  // namespace hc

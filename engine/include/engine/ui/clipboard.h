#pragma once
/// The system clipboard's text. Without a window (headless runs, tests) the
/// text is kept in the process only, so it still reads back.

#include <string>

namespace engine::ui {

class Clipboard {
public:
    static void SetText(const std::string& text);
    static std::string GetText();
};

}  // namespace engine::ui

// The virtual PC's key for a key press in a web page.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbigon::frontends {

// The machine's key for a browser key name (KeyboardEvent.key, UTF-8): a printable
// character that code page 437 has gives its byte; Enter, Backspace, Escape, Tab and the
// cursor block give the keys the window gives for them. Every other key (modifiers, dead
// keys, F-keys, characters outside the code page) has none, and stays with the browser.
std::optional<std::string> PcKeyOfBrowserKey(std::string_view key);

// Every browser key name that has a machine key: the named keys and the characters of the
// code page. A page whose program runs elsewhere (in a worker) decides with it, while the
// key event is still its own, whether the browser keeps the key.
std::vector<std::string> BrowserKeysWithPcKey();

}  // namespace orbigon::frontends

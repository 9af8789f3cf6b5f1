// A stand-in for the JavaScript object viewer that published pages load, and the command
// line that loads a page in headless chromium. The stand-in writes its arguments, the size
// of the strip it loaded and every script error into the page, so that the DOM chromium
// dumps tells whether the page worked.
#pragma once

#include <string>

inline constexpr const char* kStandInViewer = R"(
window.onerror = function (message) {
  var p = document.createElement('pre');
  p.textContent = 'SCRIPT ERROR: ' + message;
  document.documentElement.appendChild(p);
};
function createVorlex() {
  var args = Array.prototype.slice.call(arguments);
  var p = document.createElement('pre');
  p.id = 'args';
  p.textContent = JSON.stringify(args);
  document.body.appendChild(p);
  var strip = new Image();
  strip.onload = function () {
    var s = document.createElement('pre');
    s.id = 'strip';
    s.textContent = 'STRIP ' + strip.naturalWidth + 'x' + strip.naturalHeight;
    document.body.appendChild(s);
  };
  strip.onerror = function () { throw new Error('strip not loaded: ' + args[2]); };
  strip.src = args[2];
}
)";

// The shell command that dumps the DOM of `url` as headless chromium leaves it, with a
// private browser profile in `profileFolder` and the browser's own errors on its output.
// Both arguments come already quoted for the shell.
inline std::string HeadlessDomCommand(const std::string& quotedUrl, const std::string& quotedProfileFolder) {
  return "timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
         "--disable-background-networking --disable-component-update --disable-sync --user-data-dir=" +
         quotedProfileFolder +
         " --enable-logging=stderr --v=0 --allow-file-access-from-files --virtual-time-budget=5000 --dump-dom " +
         quotedUrl;
}

// A dumped DOM without a script error of the page or of the stand-in viewer.
inline bool HasScriptError(const std::string& dom) {
  return dom.find("SCRIPT ERROR") != std::string::npos || dom.find("Uncaught") != std::string::npos;
}

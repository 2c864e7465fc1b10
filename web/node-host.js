// canal.js run by Node: the standard streams as the process has them.
// Emscripten takes all three for terminals, with no file behind them: here a
// stream is a terminal only when Node's tty module says so (interactive mode
// as on Linux), and each leads to what /proc/self/fd shows, so that a stream
// redirected from or to DIALOG.DAT is that file, as on Linux.
Module['onRuntimeInitialized'] = function () {
  var tty = require('tty');
  for (var fd = 0; fd < 3; fd++) {
    var stream = FS.streams[fd];
    if (!stream) continue;
    stream.tty = tty.isatty(fd) ? stream.tty : undefined;
    stream.path = '/proc/self/fd/' + fd;
  }
};

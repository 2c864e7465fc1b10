// canal-page.js run by the page's worker (site/worker.js): the console is the
// page's terminal. The worker gives the module, before it starts:
//   canalWrite(bytes)      what the program writes on standard output or error;
//   canalReadLine()        the next line the user ended with Enter (its bytes,
//                          the line end included), waiting for it; null at the
//                          end of input (Ctrl+D on an empty line);
//   canalTakeInterrupt()   whether the user pressed Ctrl+C, taking the press;
//   canalPiped             true when standard input is a pipe instead of
//                          the terminal: canalReadLine then gives what the
//                          page writes into the pipe (an answers file, a
//                          case's answers), piece by piece, and null once
//                          the page has closed it.
// Standard output and error stay terminals, written unbuffered byte for byte
// as the program writes them (not line by line as the default terminal does).
Module['preRun'] = [function () {
  var pending = [];
  TTY.stream_ops.write = function (stream, buffer, offset, length) {
    if (length) Module['canalWrite'](buffer.slice(offset, offset + length));
    return length;
  };
  TTY.stream_ops.read = function (stream, buffer, offset, length) {
    if (!pending.length) {
      var line = Module['canalReadLine']();
      if (line === null) return 0;
      pending = Array.from(line);
    }
    var n = Math.min(length, pending.length);
    for (var i = 0; i < n; i++) buffer[offset + i] = pending[i];
    pending = pending.slice(n);
    return n;
  };
  if (Module['canalPiped']) {
    // A device of its own instead of the terminal (the streams are opened
    // after this), read as a pipe: a read waits until the page has written
    // something, takes what is there up to its length, and reads the end of
    // input once the page has closed the pipe, then and ever after.
    var closed = false;
    var waiting = [];
    Module['stdin'] = function () { return null; };
    addOnPreMain(function () {
      var stream = FS.getStream(0);
      stream.stream_ops = Object.assign({}, stream.stream_ops, {
        read: function (stream, buffer, offset, length) {
          if (!waiting.length && !closed) {
            var piece = Module['canalReadLine']();
            if (piece === null) closed = true; else waiting = Array.from(piece);
          }
          var n = Math.min(length, waiting.length);
          for (var i = 0; i < n; i++) buffer[offset + i] = waiting[i];
          waiting = waiting.slice(n);
          return n;
        },
      });
    });
  }
}];

// canal-page.js run by the page's worker (site/worker.js): the console is the
// page's terminal. The worker gives the module, before it starts:
//   canalWrite(bytes)      what the program writes on standard output or error;
//   canalReadLine()        the next line the user ended with Enter (its bytes,
//                          the line end included), waiting for it; null at the
//                          end of input (Ctrl+D on an empty line);
//   canalTakeInterrupt()   whether the user pressed Ctrl+C, taking the press;
//   canalPipedInput        the bytes of an answers file given as standard
//                          input instead (not a terminal: the program reads
//                          it as it reads a pipe), or undefined.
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
  var piped = Module['canalPipedInput'];
  if (piped) {
    // A device of its own instead of the terminal (the streams are opened
    // after this).
    var next = 0;
    Module['stdin'] = function () { return next < piped.length ? piped[next++] : null; };
  }
}];

// A run the game starts of itself (a day's level made and proved, a record's run checked): a
// second instance of the program in this worker, with memory and folders of its own, so
// nothing of the game being played is touched. Its job (the program's options, the files it
// needs and the files to hand back) is the first message; web/pre.js does the rest.
'use strict';
self.onmessage = function (e) {
  self.onmessage = null;
  self.Module = {
    arguments: e.data.args,
    skystuntChild: e.data,
    print: function () {},
    printErr: function (text) {
      console.warn('skystunt (background): ' + text);
    },
  };
  importScripts('skystunt.js');
};

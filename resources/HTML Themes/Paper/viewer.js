// Pages through the list in pages.js: buttons, arrow keys, Home and End, and
// the address fragment "#n" for page n.
(function () {
  var list = (typeof pages !== "undefined" && pages) ? pages : [];
  var count = list.length;
  var picture = document.getElementById("page");
  var counter = document.getElementById("counter");
  var heading = document.getElementById("title");
  var preload = new Image();
  var current = 0;

  heading.textContent = document.title;

  function pageFromAddress() {
    var n = parseInt(window.location.hash.slice(1), 10);
    return isNaN(n) ? 0 : n - 1;
  }

  function show(index) {
    if (count === 0) {
      counter.textContent = "0 / 0";
      return;
    }
    current = Math.max(0, Math.min(count - 1, index));
    curPage = current;
    picture.src = list[current];
    picture.alt = (current + 1) + " / " + count;
    counter.textContent = (current + 1) + " / " + count;
    if (current + 1 < count)
      preload.src = list[current + 1];
  }

  function go(index) {
    index = Math.max(0, Math.min(count - 1, index));
    if (window.location.hash !== "#" + (index + 1))
      window.location.hash = "#" + (index + 1);
    else
      show(index);
  }

  document.getElementById("first").onclick = function () { go(0); };
  document.getElementById("previous").onclick = function () { go(current - 1); };
  document.getElementById("next").onclick = function () { go(current + 1); };
  document.getElementById("last").onclick = function () { go(count - 1); };
  window.addEventListener("hashchange", function () { show(pageFromAddress()); });
  document.addEventListener("keydown", function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey)
      return;
    var target = { ArrowLeft: current - 1, ArrowUp: current - 1, PageUp: current - 1,
                   ArrowRight: current + 1, ArrowDown: current + 1, PageDown: current + 1,
                   Home: 0, End: count - 1 }[event.key];
    if (target === undefined)
      return;
    event.preventDefault();
    go(target);
  });

  show(pageFromAddress());
})();

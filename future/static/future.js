// Makes the page's counts the visitor's own and its countdowns tick once a
// second on the visitor's own clock. The page is complete without it: it
// only renews what the server wrote.
"use strict";

(function () {
  // "2027-01-21T00:00:01" with no zone is read as local time.
  function momentOf(timeElement) {
    return new Date(timeElement.getAttribute("datetime")).getTime();
  }

  function countdownText(ms) {
    var s = Math.max(0, Math.floor(ms / 1000));
    return Math.floor(s / 86400) + "天 " + Math.floor(s / 3600) % 24 + "时 " +
      Math.floor(s / 60) % 60 + "分 " + s % 60 + "秒";
  }

  var page = {};

  function findElements() {
    page.birthdayTime = document.querySelector("#next-birthday time");
    page.birthdayCountdown = document.getElementById("birthday-countdown");
    page.milestoneCountdown = document.getElementById("milestone-countdown");
    page.nearestLabel = document.getElementById("nearest-milestone");
    page.milestones = Array.prototype.slice.call(document.querySelectorAll("#milestones time[data-count]"));
  }

  function tick() {
    var now = Date.now();
    if (page.birthdayTime && page.birthdayCountdown) {
      page.birthdayCountdown.textContent = countdownText(momentOf(page.birthdayTime) - now);
    }
    if (page.milestoneCountdown) {
      // The nearest milestone still ahead on this clock: it moves on when one passes.
      var nearest = null;
      page.milestones.forEach(function (t) {
        var at = momentOf(t);
        if (at > now && (nearest === null || at < nearest.at)) nearest = { at: at, element: t };
      });
      if (nearest) {
        page.milestoneCountdown.textContent = countdownText(nearest.at - now);
        if (page.nearestLabel) {
          page.nearestLabel.textContent = nearest.element.getAttribute("data-count") + " " +
            nearest.element.getAttribute("data-unit");
        }
      }
    }
    // The next tick lands just after the next whole second.
    setTimeout(tick, 1000 - (Date.now() % 1000) + 5);
  }

  function two(n) {
    return (n < 10 ? "0" : "") + n;
  }

  // This computer's wall-clock time, "2024-03-01T10:00:00", as its desktop program reads it.
  function wallClock(d) {
    var year = String(d.getFullYear());
    while (year.length < 4) year = "0" + year;
    return year + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) + "T" +
      two(d.getHours()) + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds());
  }

  // The server counted at its own zone's time. Asked once more with this
  // computer's wall-clock time, the same page counts as the desktop program
  // here counts; its counting sections replace the server's.
  function countAtLocalTime() {
    var note = document.getElementById("present-note");
    if (!note || note.getAttribute("data-clock") !== "server" || !window.fetch || !window.DOMParser) return;
    var pairs = location.search.replace(/^\?/, "").split("&").filter(function (pair) {
      return pair !== "" && pair.split("=")[0] !== "now";
    });
    pairs.push("now=" + encodeURIComponent(wallClock(new Date())));
    fetch(location.pathname + "?" + pairs.join("&"), { credentials: "omit", cache: "no-store" })
      .then(function (response) { return response.ok ? response.text() : null; })
      .then(function (html) {
        if (!html) return;
        var fresh = new DOMParser().parseFromString(html, "text/html");
        var freshNote = fresh.getElementById("present-note");
        if (!freshNote || freshNote.getAttribute("data-clock") !== "visitor") return;
        ["present-note", "next-birthday", "lunar-birthday", "weeks", "timeline", "milestones"].forEach(function (id) {
          var old = document.getElementById(id);
          var renewed = fresh.getElementById(id);
          if (old && renewed) old.replaceWith(document.importNode(renewed, true));
        });
        findElements();
      })
      .catch(function () {});
  }

  // The calendar file counts at this computer's clock, in its zone, as the desktop program here would.
  function calendarAtLocalTime(event) {
    var link = event.target.closest && event.target.closest("#calendar-link");
    if (!link) return;
    var base = link.getAttribute("href").split("&")[0];
    var zone = "";
    try { zone = Intl.DateTimeFormat().resolvedOptions().timeZone || ""; } catch (e) { zone = ""; }
    link.setAttribute("href", base + "&now=" + encodeURIComponent(wallClock(new Date())) +
      (zone ? "&tz=" + encodeURIComponent(zone) : ""));
  }

  findElements();
  tick();
  countAtLocalTime();
  document.addEventListener("click", calendarAtLocalTime, true);
})();

// Makes the page's countdowns tick once a second on the visitor's own clock.
// The page is complete without it: it only renews what the server wrote.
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

  var birthdayTime = document.querySelector("#next-birthday time");
  var birthdayCountdown = document.getElementById("birthday-countdown");
  var milestoneCountdown = document.getElementById("milestone-countdown");
  var nearestLabel = document.getElementById("nearest-milestone");
  var milestones = Array.prototype.slice.call(document.querySelectorAll("#milestones time[data-count]"));

  function tick() {
    var now = Date.now();
    if (birthdayTime && birthdayCountdown) {
      birthdayCountdown.textContent = countdownText(momentOf(birthdayTime) - now);
    }
    if (milestoneCountdown) {
      // The nearest milestone still ahead on this clock: it moves on when one passes.
      var nearest = null;
      milestones.forEach(function (t) {
        var at = momentOf(t);
        if (at > now && (nearest === null || at < nearest.at)) nearest = { at: at, element: t };
      });
      if (nearest) {
        milestoneCountdown.textContent = countdownText(nearest.at - now);
        if (nearestLabel) {
          nearestLabel.textContent = nearest.element.getAttribute("data-count") + " " +
            nearest.element.getAttribute("data-unit");
        }
      }
    }
    // The next tick lands just after the next whole second.
    setTimeout(tick, 1000 - (Date.now() % 1000) + 5);
  }
  tick();
})();

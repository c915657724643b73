// Fetching against a real HTTP server on 127.0.0.1: the request gap and
// retries on a manual clock (sleeps are recorded, never slept), transport
// failures, character sets, HTML reduction and the NAVAREA page walk.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "common/clock.h"
#include "fetch/charset.h"
#include "fetch/fetch_cache.h"
#include "fetch/fetch_control.h"
#include "fetch/html_text.h"
#include "fetch/http_client.h"
#include "fetch/navarea_fetch.h"
#include "http_test_server.h"
#include "test_support.h"

namespace orvane {
namespace {

using test::TestServer;

class FetchTest : public testing::Test {
 protected:
  void SetUp() override {
    SetClock(&clock_);
    ResetRequestState();
    SetFetchCancel(false);
    SetFetchShutdown(false);
    SetIncludeArchive(false);
    SetNavareaFetchTimeoutMs(5000);
    SetFetchSleeper([this](int64_t ms) {
      sleeps_.push_back(ms);
      clock_.Advance(ms);
      return true;
    });
  }
  void TearDown() override {
    SetFetchSleeper(nullptr);
    SetFetchCancel(false);
    SetIncludeArchive(true);
    SetClock(nullptr);
  }
  test::TempDataRoot root_;
  ManualClock clock_;
  std::vector<int64_t> sleeps_;
};

// A page of list text long enough to count, with an optional next link.
std::string ListPage(const std::string& words, const std::string& extra = "") {
  return "<html><body><nav>Home</nav><p>NAVAREA III " + words + "</p><p>" + std::string(words.size(), 'x') +
         " 36-12N 028-30E</p>" + extra + "</body></html>";
}

TEST_F(FetchTest, RequestGapSpacesAttemptsOnTheClock) {
  TestServer s([](httplib::Server& svr) { svr.Get("/a", [](const auto&, auto& res) { res.set_content("a", "text/plain"); }); });
  EXPECT_TRUE(FetchUrl(s.base() + "/a").ok);  // the first request never waits
  EXPECT_TRUE(FetchUrl(s.base() + "/a").ok);
  EXPECT_EQ(sleeps_, (std::vector<int64_t>{750}));
  SetRequestGap(2000);
  EXPECT_TRUE(FetchUrl(s.base() + "/a").ok);
  EXPECT_EQ(sleeps_, (std::vector<int64_t>{750, 2000}));
  clock_.Advance(2500);  // a request that lasted longer than the gap
  EXPECT_TRUE(FetchUrl(s.base() + "/a").ok);
  EXPECT_EQ(sleeps_.size(), 2u);
  SetRequestGap(100);  // never below 750
  EXPECT_TRUE(FetchUrl(s.base() + "/a").ok);
  EXPECT_EQ(sleeps_.back(), 750);
}

TEST_F(FetchTest, ThreeTimeOutsBackOffOneAndTwoSeconds) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> hits{0};
  {
    TestServer s([&](httplib::Server& svr) {
      svr.Get("/slow", [&](const auto&, auto& res) {
        ++hits;
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
        res.set_content("late", "text/plain");
      });
    });
    const FetchUrlResult r = FetchUrl(s.base() + "/slow", 100);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "WinHttpSend/Receive failed (transient 12002)");
    {
      std::lock_guard<std::mutex> lock(m);
      release = true;
    }
    cv.notify_all();
  }
  EXPECT_EQ(hits.load(), 3);
  // Back-off sleeps of 1000 and 2000 ms; the gap is already served by them.
  EXPECT_EQ(sleeps_, (std::vector<int64_t>{1000, 2000}));
  EXPECT_NE(test::ReadFile(CachePath("http_gets.log")).find("status=0 bytes=0"), std::string::npos);
}

TEST_F(FetchTest, NotFoundIsOneAttemptWithItsBody) {
  std::atomic<int> hits{0};
  TestServer s([&](httplib::Server& svr) {
    svr.Get("/x", [&](const auto&, auto& res) {
      ++hits;
      res.status = 404;
      res.set_content("no such page", "text/html");
    });
  });
  const FetchUrlResult r = FetchUrl(s.base() + "/x");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "HTTP status 404");
  EXPECT_EQ(r.body, "no such page");
  EXPECT_EQ(hits.load(), 1);
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_NE(test::ReadFile(CachePath("http_gets.log")).find("status=404 bytes=12 ms=0 url=" + s.base() + "/x note=fail\n"),
            std::string::npos);
}

TEST_F(FetchTest, RetryAfterReplacesTheBackOff) {
  for (const auto& [hint, expected] : std::vector<std::pair<std::string, std::vector<int64_t>>>{
           {"5", {5000, 5000}}, {"0", {1000, 2000}}}) {
    ResetRequestState();
    sleeps_.clear();
    std::atomic<int> hits{0};
    TestServer s([&, hint = hint](httplib::Server& svr) {
      svr.Get("/busy", [&, hint](const auto&, auto& res) {
        ++hits;
        res.status = 503;
        res.set_header("Retry-After", hint);
        res.set_content("busy", "text/plain");
      });
    });
    const FetchUrlResult r = FetchUrl(s.base() + "/busy");
    EXPECT_EQ(r.error, "HTTP status 503");
    EXPECT_EQ(hits.load(), 3);
    EXPECT_EQ(sleeps_, expected) << "Retry-After: " << hint;
  }
}

TEST(RetryAfter, DeltaSecondsOnly) {
  const std::pair<const char*, int> cases[] = {{"30", 30000}, {"300", 120000}, {"120", 120000}, {"1", 1000},
                                               {"12a", 0},    {"0", 0},        {"", 0},
                                               {"Wed, 21 Oct 2015 07:28:00 GMT", 0}};
  for (const auto& [value, ms] : cases) EXPECT_EQ(ParseRetryAfterMs(value), ms) << value;
  EXPECT_TRUE(IsRetryableStatus(0));
  EXPECT_TRUE(IsRetryableStatus(408));
  EXPECT_TRUE(IsRetryableStatus(429));
  EXPECT_TRUE(IsRetryableStatus(599));
  EXPECT_FALSE(IsRetryableStatus(404));
  EXPECT_FALSE(IsRetryableStatus(304));
}

TEST_F(FetchTest, CharsetsBecomeUtf8) {
  TestServer s([](httplib::Server& svr) {
    // Turkish letters in ISO-8859-9, named only in a meta tag: "İŞĞ ışğ".
    svr.Get("/tr", [](const auto&, auto& res) {
      res.set_content("<meta charset=\"iso-8859-9\"><p>\xDD\xDE\xD0 \xFD\xFE\xF0</p>", "text/html");
    });
    svr.Get("/utf8", [](const auto&, auto& res) {
      res.set_content("caf\xC3\xA9", "text/html; charset=\"UTF-8\"");
    });
    svr.Get("/cp1252", [](const auto&, auto& res) { res.set_content("\x80 5", "text/html; charset=windows-1252"); });
    svr.Get("/bad", [](const auto&, auto& res) { res.set_content("a\xC3(b", "text/html"); });
  });
  EXPECT_EQ(FetchUrl(s.base() + "/tr").body,
            "<meta charset=\"iso-8859-9\"><p>\xC4\xB0\xC5\x9E\xC4\x9E \xC4\xB1\xC5\x9F\xC4\x9F</p>");
  EXPECT_EQ(FetchUrl(s.base() + "/utf8").body, "caf\xC3\xA9");
  EXPECT_EQ(FetchUrl(s.base() + "/cp1252").body, "\xE2\x82\xAC 5");
  EXPECT_EQ(FetchUrl(s.base() + "/bad").body, "a\xEF\xBF\xBD(b");
}

TEST_F(FetchTest, NotModifiedOnBothFrontEnds) {
  std::string seen_inm;
  std::mutex m;
  TestServer s([&](httplib::Server& svr) {
    svr.Get("/page", [&](const httplib::Request& req, auto& res) {
      std::lock_guard<std::mutex> lock(m);
      seen_inm = req.get_header_value("If-None-Match");
      res.status = 304;
    });
  });
  const ConditionalFetchResult c = FetchUrlConditional(s.base() + "/page", "\"abc\"", "");
  EXPECT_TRUE(c.ok);
  EXPECT_TRUE(c.not_modified);
  EXPECT_TRUE(c.body.empty());
  {
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(seen_inm, "\"abc\"");
  }
  EXPECT_NE(test::ReadFile(CachePath("http_gets.log")).find("status=304 bytes=0 ms=0 url=" + s.base() + "/page note=not_modified"),
            std::string::npos);
  const FetchUrlResult u = FetchUrl(s.base() + "/page");
  EXPECT_FALSE(u.ok);
  EXPECT_EQ(u.error, "unexpected HTTP 304");
}

TEST_F(FetchTest, RequestHeaders) {
  std::string ua, accept;
  std::mutex m;
  TestServer s([&](httplib::Server& svr) {
    svr.Get("/h", [&](const httplib::Request& req, auto& res) {
      std::lock_guard<std::mutex> lock(m);
      ua = req.get_header_value("User-Agent");
      accept = req.get_header_value("Accept");
      res.set_content("x", "text/plain");
    });
  });
  EXPECT_TRUE(FetchUrl(s.base() + "/h").ok);
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(ua, "Orvane-pi/1.1 (+OpenCPN; Quorvant public HTML)");
  EXPECT_EQ(accept, "text/html");
}

TEST_F(FetchTest, BodyOverTheCapFailsWithoutRetry) {
  std::atomic<int> hits{0};
  TestServer s([&](httplib::Server& svr) {
    svr.Get("/big", [&](const auto&, auto& res) {
      ++hits;
      const size_t total = kMaxBodyBytes + 1024 * 1024;
      res.set_content_provider(total, "text/html", [](size_t offset, size_t length, httplib::DataSink& sink) {
        static const std::string chunk(256 * 1024, 'a');
        return sink.write(chunk.data(), std::min(length, chunk.size()));
        (void)offset;
      });
    });
  });
  const FetchUrlResult r = FetchUrl(s.base() + "/big");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "body too large");
  EXPECT_TRUE(r.body.empty());
  EXPECT_EQ(hits.load(), 1);
}

TEST_F(FetchTest, TricklingServerTimesOut) {
  std::atomic<bool> stop{false};
  {
    TestServer s([&](httplib::Server& svr) {
      svr.Get("/trickle", [&](const auto&, auto& res) {
        res.set_chunked_content_provider("text/html", [&](size_t, httplib::DataSink& sink) {
          for (int i = 0; i < 200 && !stop; ++i) {
            if (!sink.write("x", 1)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          sink.done();
          return true;
        });
      });
    });
    const HttpGetResult r = HttpGetOnce(s.base() + "/trickle", 100, "", "");
    stop = true;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "WinHttpSend/Receive failed (transient 12002)");
    EXPECT_TRUE(r.body.empty());
  }
}

TEST_F(FetchTest, ResetMidBodyIsATransientFailure) {
  TestServer s([](httplib::Server& svr) {
    svr.Get("/cut", [](const auto&, auto& res) {
      res.set_content_provider(10000, "text/html", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;  // the connection breaks off after 100 bytes
        return sink.write(std::string(100, 'a').data(), 100);
      });
    });
  });
  const HttpGetResult r = HttpGetOnce(s.base() + "/cut", 2000, "", "");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "WinHttpSend/Receive failed (transient 12030)");
  EXPECT_TRUE(r.body.empty());
}

TEST_F(FetchTest, CannotConnectAndBadUrls) {
  int port = 0;
  {
    TestServer s([](httplib::Server&) {});
    port = s.port();
  }
  EXPECT_EQ(HttpGetOnce("http://127.0.0.1:" + std::to_string(port) + "/", 1000, "", "").error,
            "WinHttpSend/Receive failed (transient 12029)");
  EXPECT_EQ(HttpGetOnce("ftp://127.0.0.1/x", 1000, "", "").error, "WinHttpCrackUrl failed");
  EXPECT_EQ(HttpGetOnce("http://127.0.0.1/\xC3(", 1000, "", "").error, "URL UTF-8 convert failed");
}

TEST_F(FetchTest, CancelEndsWaitsAtOnce) {
  SetFetchSleeper(nullptr);  // the real wait
  SetRequestGap(60000);
  TestServer s([](httplib::Server& svr) { svr.Get("/a", [](const auto&, auto& res) { res.set_content("a", "text/plain"); }); });
  EXPECT_TRUE(FetchUrl(s.base() + "/a").ok);
  std::thread canceller([] { SetFetchCancel(true); });
  const FetchUrlResult r = FetchUrl(s.base() + "/a");  // would wait 60 s on the gap
  canceller.join();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "fetch cancelled");
}

// --- HTML to text -----------------------------------------------------------

TEST(HtmlToText, Cases) {
  const std::pair<const char*, const char*> cases[] = {
      {"<script>var x = 'NAVAREA 1';</script><footer>NAVAREA footer</footer>", ""},
      {"<p>NAVAREA III 0001/26</p><script>var a; NAVAREA III late", "NAVAREA III 0001/26"},
      {"<p>NAVAREA III &amp;lt; &#38; &quot;x&quot;</p>", "NAVAREA III < &#38; \"x\""},
      {"Home<br>Cookie<br>Privacy<br>Some intro text<br>NAVAREA III - 0139/26 BLACK SEA<br>Samsun<br>Samsun "
       "port<br>In force 12<br>This sentence mentions In force within sixty bytes ok.",
       "NAVAREA III - 0139/26 BLACK SEA\nSamsun port\nThis sentence mentions In force within sixty bytes ok."},
      {"Intro<br>Position 41-10N 029-05E area<br>next line", "Position 41-10N 029-05E area\nnext line"},
      {"<p>  NAVAREA \t III   0002/26  </p><p>https://example.org/x</p><p>ab</p>", "NAVAREA III 0002/26"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(HtmlToText(html), text) << html;
}

TEST(HtmlToText, NavtexFramesKeepTheirMarks) {
  // A coastal page of two NAVTEX frames, one tag per line.
  const std::string html =
      "<div>zczc</div><div>IA01</div><div>SAMSUN RADIO NAV WARNING 01/26</div><div>WRECK 41-20N 036-20E</div>"
      "<div>NNNN</div><div>ZCZC</div><div>IB02</div><div>GALE WARNING BLACK SEA</div><div>nnnn</div>";
  EXPECT_EQ(HtmlToText(html),
            "zczc\nIA01\nSAMSUN RADIO NAV WARNING 01/26\nWRECK 41-20N 036-20E\nNNNN\nZCZC\nIB02\n"
            "GALE WARNING BLACK SEA\nnnnn");
}

TEST(FindNextPageUrl, Cases) {
  const std::string base = "https://portal.test:8443/navarea/3/messages/";
  EXPECT_EQ(FindNextPageUrl("<a rel=\"next\" href=\"/navarea/3/messages/?page=2\">", base),
            "https://portal.test:8443/navarea/3/messages/?page=2");
  EXPECT_EQ(FindNextPageUrl("<a href=\"?page=2\" rel=next>more</a> <a href='p?page=2'>Sonraki</a>", base),
            "https://portal.test:8443/navarea/3/messages/p?page=2");
  EXPECT_EQ(FindNextPageUrl("<a href=\"/x\">other</a>", base), "");
  // Links to another site are not followed.
  EXPECT_EQ(FindNextPageUrl("<a rel=\"next\" href=\"https://evil.test/navarea/3/messages/?page=2\">", base), "");
  EXPECT_EQ(FindNextPageUrl("<a rel=\"next\" href=\"https://portal.test/navarea/3/?page=2\">", base), "");
  EXPECT_EQ(FindNextPageUrl("<a rel=\"next\" href=\"https://evil.test/a\"> <a rel=next href=\"/b\">", base),
            "https://portal.test:8443/b");
  EXPECT_EQ(FindNextPageUrl("<a rel=\"nextpage\" href=\"#top\">", base), "");
  // The portal's host in capitals is the portal: the request goes to the
  // origin as configured (found by fuzzing).
  EXPECT_EQ(FindNextPageUrl("<a href=\"https://PORTAL.test:8443/navarea/3/messages/?page=3\" rel=\"next\">", base),
            "https://portal.test:8443/navarea/3/messages/?page=3");
  EXPECT_EQ(FindNextPageUrl("<a href=\"https://portal.test:8443?page=2\">sonraki</a>", base),
            "https://portal.test:8443/?page=2");
  // A backslash after the host is read as a path by some parsers and as part
  // of the host by others: not followed.
  EXPECT_EQ(FindNextPageUrl("<a rel=\"next\" href=\"https://portal.test:8443\\@evil.test/?page=2\">", base), "");
}

// --- NAVAREA pages ----------------------------------------------------------

// Records request paths (with query) and If-None-Match headers.
struct Log {
  std::mutex m;
  std::vector<std::string> paths;
  std::vector<std::string> inm;
  void Add(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(m);
    std::string p = req.path;
    if (req.has_param("page")) p += "?page=" + req.get_param_value("page");
    paths.push_back(p);
    inm.push_back(req.get_header_value("If-None-Match"));
  }
  std::vector<std::string> Paths() {
    std::lock_guard<std::mutex> lock(m);
    return paths;
  }
};

TEST_F(FetchTest, PagingByLinkThenByNumber) {
  Log log;
  TestServer s([&](httplib::Server& svr) {
    svr.Get(R"(/navarea/3/messages/(p2)?)", [&](const httplib::Request& req, auto& res) {
      log.Add(req);
      if (req.path.find("p2") != std::string::npos)
        res.set_content(ListPage("page two text " + std::string(40, 'b')), "text/html");
      else if (req.has_param("page"))
        res.set_content("<p>NAVAREA III</p>", "text/html");  // too short to count
      else
        res.set_content(ListPage("page one " + std::string(120, 'a'), "<a rel=\"next\" href=\"/navarea/3/messages/p2\">"),
                        "text/html");
    });
  });
  const NavareaFetchResult r = FetchNavarea(3, s.base());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.summary, "navarea 3: pages 1,2 (ok) empty=1");
  EXPECT_EQ(log.Paths(), (std::vector<std::string>{"/navarea/3/messages/", "/navarea/3/messages/p2",
                                                   "/navarea/3/messages/?page=3"}));
  std::string cached;
  ASSERT_TRUE(ReadNavareaCache(3, &cached));
  EXPECT_EQ(cached, r.text);
}

TEST_F(FetchTest, NotFoundListPageNamesItsUrl) {
  Log log;
  TestServer s([&](httplib::Server& svr) {
    svr.Get(R"(/navarea/.*)", [&](const httplib::Request& req, auto& res) {
      log.Add(req);
      res.status = 404;
    });
  });
  const NavareaFetchResult r = FetchNavarea(3, s.base());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.summary, "HTTP status 404 (" + s.base() + "/navarea/3)");
  // The list stops; the overview page is still tried.
  EXPECT_EQ(log.Paths(), (std::vector<std::string>{"/navarea/3/messages/", "/navarea/3"}));
  EXPECT_TRUE(r.text.empty());
}

TEST_F(FetchTest, CombinedTextWithAFailedCachedNavarea) {
  ASSERT_TRUE(StoreNavareaText(5, "NAVAREA V 0007/26 CACHED", "u", 200, "", ""));
  TestServer s([&](httplib::Server& svr) {
    svr.Get(R"(/navarea/3/messages/)", [&](const httplib::Request& req, auto& res) {
      if (req.has_param("page")) return;  // an empty page ends the list
      res.set_content(ListPage("area three " + std::string(100, 'c')), "text/html");
    });
    svr.Get(R"(/navarea/5.*)", [&](const auto&, auto& res) { res.status = 404; });
    svr.Get(R"(/navarea/3)", [&](const auto&, auto& res) { res.status = 404; });
  });
  const NavareasFetchResult r = FetchNavareas({3, 5}, s.base());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, "ok=1 fail=1 cache=1 of 2");
  const std::string three = HtmlToText(ListPage("area three " + std::string(100, 'c')));
  EXPECT_EQ(r.text, "===== NAVAREA 3 =====\n" + three + "\n\n\n\n" +
                        "<!-- navarea 5 failed: HTTP status 404 (" + s.base() + "/navarea/5) -->\n" +
                        "<!-- " + CoordinatorLine(5) + " -->\n" +
                        "===== NAVAREA 5 (cache) =====\nNAVAREA V 0007/26 CACHED\n\n");
  EXPECT_NE(CoordinatorLine(5).find("coordinator=Brazil"), std::string::npos);
  EXPECT_NE(test::ReadFile(CachePath("fetch_errors.log")).find("navarea=5 url=" + s.base() + "/navarea/5/messages/ err=HTTP status 404"),
            std::string::npos);
}

TEST_F(FetchTest, CancelDuringSecondOfFour) {
  Log log;
  TestServer s([&](httplib::Server& svr) {
    svr.Get(R"(/navarea/(\d+)/messages/)", [&](const httplib::Request& req, auto& res) {
      log.Add(req);
      if (req.matches[1] == "2") SetFetchCancel(true);  // the user presses Cancel now
      if (req.has_param("page")) return;                 // an empty page ends the list
      res.set_content(ListPage("area " + std::string(req.matches[1]) + " " + std::string(100, 'd')), "text/html");
    });
  });
  const NavareasFetchResult r = FetchNavareas({1, 2, 3, 4}, s.base());
  // NAVAREA 2 was cut short: it fails, and nothing more is requested.
  EXPECT_EQ(log.Paths(), (std::vector<std::string>{"/navarea/1/messages/", "/navarea/1/messages/?page=2",
                                                   "/navarea/2/messages/"}));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, "ok=1 fail=1 cache=0 of 4");
  EXPECT_NE(r.text.find("<!-- navarea 2 failed: fetch cancelled -->"), std::string::npos);
  std::string cached;
  EXPECT_FALSE(ReadNavareaCache(2, &cached));
}

TEST_F(FetchTest, ValidatorsOnlyOnPageOneAndNotModifiedServesTheCache) {
  Log log;
  std::atomic<bool> second_run{false};
  TestServer s([&](httplib::Server& svr) {
    svr.Get(R"(/navarea/3/messages/)", [&](const httplib::Request& req, auto& res) {
      log.Add(req);
      if (req.has_param("page")) {
        res.set_content(ListPage("second page " + std::string(90, 'e')), "text/html");
        return;
      }
      if (second_run && req.get_header_value("If-None-Match") == "W/\"v1\"") {
        res.status = 304;
        return;
      }
      res.set_header("ETag", "W/\"v1\"");
      res.set_content(ListPage("first page " + std::string(90, 'f')), "text/html");
    });
  });
  const NavareaFetchResult first = FetchNavarea(3, s.base());
  ASSERT_TRUE(first.ok);
  std::string etag, lm;
  ASSERT_TRUE(ReadCacheValidators(3, &etag, &lm));
  EXPECT_EQ(etag, "W/\"v1\"");
  second_run = true;
  const NavareaFetchResult second = FetchNavarea(3, s.base());
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(second.text, first.text);
  std::lock_guard<std::mutex> lock(log.m);
  // Run 1: page 1 without validators, pages 2..5; run 2: page 1 only, with them.
  ASSERT_EQ(log.paths.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(log.inm[i], "") << log.paths[i];
  EXPECT_EQ(log.paths[5], "/navarea/3/messages/");
  EXPECT_EQ(log.inm[5], "W/\"v1\"");
}

TEST_F(FetchTest, ServerErrorOnPageTwoKeepsTheCache) {
  ASSERT_TRUE(StoreNavareaText(3, "NAVAREA III OLD GOOD TEXT", "u", 200, "", ""));
  TestServer s([&](httplib::Server& svr) {
    svr.Get(R"(/navarea/3/messages/)", [&](const httplib::Request& req, auto& res) {
      if (req.has_param("page")) {
        res.status = 503;
        return;
      }
      res.set_content(ListPage("first page " + std::string(90, 'f')), "text/html");
    });
  });
  const NavareasFetchResult r = FetchNavareas({3}, s.base());
  EXPECT_EQ(r.status, "ok=0 fail=1 cache=1 of 1");
  EXPECT_EQ(r.text.find("first page"), std::string::npos);
  EXPECT_NE(r.text.find("===== NAVAREA 3 (cache) =====\nNAVAREA III OLD GOOD TEXT\n"), std::string::npos);
  std::string cached;
  ASSERT_TRUE(ReadNavareaCache(3, &cached));
  EXPECT_EQ(cached, "NAVAREA III OLD GOOD TEXT");
}

TEST(NavareaUrls, Builders) {
  EXPECT_EQ(NavareaListUrl("http://h/", 3), "http://h/navarea/3/messages/");
  EXPECT_EQ(NavareaListPageUrl("http://h\\", 3, 2), "http://h/navarea/3/messages/?page=2");
  EXPECT_EQ(NavareaArchiveUrl("http://h", 21), "http://h/navarea/21/messages/archive/");
  EXPECT_EQ(NavareaOverviewUrl("http://h", 4), "http://h/navarea/4");
  EXPECT_EQ(NavareaListUrl("http://h", 22), "");
  EXPECT_EQ(CoordinatorLine(0), "NAVAREA ? unknown");
  EXPECT_NE(CoordinatorLine(13).find("website=N/A"), std::string::npos);
  EXPECT_FALSE(FetchNavarea(0, "http://h").ok);
  EXPECT_EQ(FetchNavareas({}, "http://h").status, "no NAVAREA ids");
}

}  // namespace
}  // namespace orvane

/*
 * Counts answered requests by route and status and writes them out, with latency histograms and
 * the transport's connection counters, as Prometheus text. Record folds each answer into its
 * route's entry under a mutex, and Render walks the same map under that mutex, so a route's
 * buckets, sum and count agree with one another. The connection counters take another path: they
 * are atomics raised outside this code and read here without the mutex guarding them.
 */
#include "server/http/http_metrics.h"

#include <sstream>

namespace server {

// The first answer for a route creates its entry with all counts at zero, so a route is missing
// from the output until it has answered once.
void HttpMetrics::Record(const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  Route& r = routes_[route];
  ++r.byStatus[status];
  // Client errors count as well as server errors: a 404 raises this just as a 500 does.
  if (status >= 400) ++r.errors;
  // Buckets are cumulative, as the Prometheus histogram format wants: an answer raises every
  // bucket whose bound it does not exceed. One of 0.03 s skips the bounds up to 0.025 and raises
  // the seven from 0.05 to 5.0; one of 7 s raises none and shows only in the count.
  for (size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++r.buckets[i];
  ++r.count;
  r.sum += seconds;
}

// Holds the mutex until the whole text is built, so a Record on another thread waits that long.
std::string HttpMetrics::Render() const {
  std::lock_guard lock(mutex_);
  std::ostringstream out;
  out << "# HELP sortsmash_http_requests_total HTTP requests by route and status.\n"
         "# TYPE sortsmash_http_requests_total counter\n";
  for (const auto& [route, r] : routes_)
    for (const auto& [status, n] : r.byStatus)
      out << "sortsmash_http_requests_total{route=\"" << route << "\",status=\"" << status << "\"} " << n
          << "\n";
  out << "# HELP sortsmash_http_errors_total HTTP answers with a 4xx or 5xx status, by route.\n"
         "# TYPE sortsmash_http_errors_total counter\n";
  for (const auto& [route, r] : routes_)
    out << "sortsmash_http_errors_total{route=\"" << route << "\"} " << r.errors << "\n";
  out << "# HELP sortsmash_http_request_duration_seconds Time to answer, by route.\n"
         "# TYPE sortsmash_http_request_duration_seconds histogram\n";
  for (const auto& [route, r] : routes_) {
    // The stored counts are already cumulative and must go out as they are; adding them up here
    // would count answers twice.
    for (size_t i = 0; i < kBuckets.size(); ++i)
      out << "sortsmash_http_request_duration_seconds_bucket{route=\"" << route << "\",le=\"" << kBuckets[i]
          << "\"} " << r.buckets[i] << "\n";
    // The +Inf bucket has to equal the count, so it is written from it and needs no slot in
    // kBuckets.
    out << "sortsmash_http_request_duration_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << r.count
        << "\n";
    out << "sortsmash_http_request_duration_seconds_sum{route=\"" << route << "\"} " << r.sum << "\n";
    out << "sortsmash_http_request_duration_seconds_count{route=\"" << route << "\"} " << r.count << "\n";
  }
  // Each of these atomics is loaded on its own, so the figures below may come from slightly
  // different moments while connections come and go.
  const ConnectionStats& c = connections;
  out << "# HELP sortsmash_http_connections Open HTTP connections.\n"
         "# TYPE sortsmash_http_connections gauge\n"
      << "sortsmash_http_connections " << c.open << "\n";
  out << "# HELP sortsmash_http_connections_total HTTP connections accepted.\n"
         "# TYPE sortsmash_http_connections_total counter\n"
      << "sortsmash_http_connections_total " << c.accepted << "\n";
  out << "# HELP sortsmash_http_connections_refused_total Connections closed as they arrived, by the "
         "limit they met.\n"
         "# TYPE sortsmash_http_connections_refused_total counter\n"
      << "sortsmash_http_connections_refused_total{reason=\"per_address\"} " << c.refusedPerAddress << "\n"
      << "sortsmash_http_connections_refused_total{reason=\"limit\"} " << c.refusedLimit << "\n"
      << "sortsmash_http_connections_refused_total{reason=\"tls_handshakes\"} " << c.handshakesRefused
      << "\n";
  out << "# HELP sortsmash_http_tls_handshakes_replaced_total Stalled TLS handshakes closed, the oldest "
         "first, to make room for a newcomer's.\n"
      << "# TYPE sortsmash_http_tls_handshakes_replaced_total counter\n"
      << "sortsmash_http_tls_handshakes_replaced_total " << c.handshakesReplaced << "\n";
  out << "# HELP sortsmash_http_timeouts_total Connections closed for a deadline, by phase.\n"
         "# TYPE sortsmash_http_timeouts_total counter\n"
      << "sortsmash_http_timeouts_total{phase=\"idle\"} " << c.idleTimeouts << "\n"
      << "sortsmash_http_timeouts_total{phase=\"header\"} " << c.headerTimeouts << "\n"
      << "sortsmash_http_timeouts_total{phase=\"body\"} " << c.bodyTimeouts << "\n"
      << "sortsmash_http_timeouts_total{phase=\"write\"} " << c.writeTimeouts << "\n";
  out << "# HELP sortsmash_http_rejected_total Requests refused before routing, by reason.\n"
         "# TYPE sortsmash_http_rejected_total counter\n"
      << "sortsmash_http_rejected_total{reason=\"header_too_large\"} " << c.headerTooLarge << "\n"
      << "sortsmash_http_rejected_total{reason=\"body_too_large\"} " << c.bodyTooLarge << "\n"
      << "sortsmash_http_rejected_total{reason=\"malformed\"} " << c.malformed << "\n"
      << "sortsmash_http_rejected_total{reason=\"tls_handshake\"} " << c.handshakeFailures << "\n";
  return out.str();
}

}  // namespace server

// Which of a MediaWiki's answers are failures that pass by themselves, and
// the parameter every request of a run carries for a wiki on replicated
// databases.
//
// Besides the statuses any server answers so (transient_status), MediaWiki
// answers some transient failures with status 200 and an `error`: `maxlag`
// (its replicas lag more than the request's `maxlag` allows; it asks to be
// asked again after Retry-After, at least 5 s), `concurrency-limit` (the
// pool of parsers is busy) and the database errors
// (`internal_api_error_DB…`).
#ifndef VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_TRANSIENT_H_
#define VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_TRANSIENT_H_

#include <chrono>
#include <optional>

#include "src/http/wiki_requests.h"
#include "src/mediawiki/mediawiki_settings.h"

namespace vornik {

// The wait of a lag answer without Retry-After: the least MediaWiki asks.
inline constexpr std::chrono::seconds MEDIAWIKI_LAG_WAIT{5};

// The TransientCheck of MediaWiki answers (see above); a lag answer is a
// Transient with `lag`.
std::optional<Transient> mediawiki_transient(const TransportAnswer& answer, const JsonValue* json);

// The rules of a run's requests: mediawiki_transient, and "maxlag=N" when
// `settings` has a maxlag.
RequestRules mediawiki_request_rules(const MediaWikiSettings& settings);

}  // namespace vornik

#endif  // VORNIK_SRC_MEDIAWIKI_MEDIAWIKI_TRANSIENT_H_

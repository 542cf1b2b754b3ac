#include "payload.h"

// Laid out by the generated payload table (make_payload.cmake).
extern "C" const nestwork::PayloadEntry nestwork_payload_entries[];
extern "C" const std::uint64_t nestwork_payload_count;
extern "C" const unsigned char nestwork_payload_stream[];
extern "C" const unsigned char nestwork_payload_stream_end[];
extern "C" const std::uint64_t nestwork_payload_inflated_size;
extern "C" const unsigned char nestwork_payload_begin[];
extern "C" const unsigned char nestwork_payload_end[];
extern "C" const char nestwork_payload_digest[];

namespace nestwork {

Payload BuiltInPayload() {
  return {nestwork_payload_entries,
          nestwork_payload_count,
          nestwork_payload_stream,
          static_cast<std::uint64_t>(nestwork_payload_stream_end - nestwork_payload_stream),
          nestwork_payload_inflated_size,
          nestwork_payload_begin,
          nestwork_payload_end,
          nestwork_payload_digest};
}

}  // namespace nestwork

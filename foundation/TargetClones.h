// Whether functions may be built in several processor versions with target_clones.  The
// versions are chosen through ifunc resolvers that run while libraries load, before a
// sanitizer's run-time is ready, so sanitized programs (ZYL_SANITIZED, or a sanitizer the
// compiler announces) go without and keep the plain version.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(ZYL_SANITIZED) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define ZYL_TARGET_CLONES 1
#else
#define ZYL_TARGET_CLONES 0
#endif

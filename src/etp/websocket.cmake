# The WebSocket transport of live data: Boost.Beast (header-only, over Boost.Asio) with OpenSSL for
# TLS. No Qt. Beast is compiled in websocketclient.cpp alone; no header of the library includes it.
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Threads REQUIRED)
add_library(quorvel_etpws STATIC
  ${CMAKE_CURRENT_LIST_DIR}/websocketclient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/websocketsettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/websocketurl.cpp
)
set(QUORVEL_ETPWS_HEADERS etp/websocketclient.h etp/websocketsettings.h etp/websocketurl.h)
quorvel_publish_headers(quorvel_etpws HEADERS ${QUORVEL_ETPWS_HEADERS})
target_link_libraries(quorvel_etpws PUBLIC quorvel_witsml quorvel_common
  PRIVATE Boost::headers OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
# Asio's deprecated interfaces stay out, and Boost.System needs no library of its own.
target_compile_definitions(quorvel_etpws PRIVATE BOOST_ASIO_NO_DEPRECATED BOOST_ERROR_CODE_HEADER_ONLY)

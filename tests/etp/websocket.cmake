# The live-data WebSocket transport: URL rules alone, and the client against the WebSocket peer
# (wspeer.py, run by Debian's /usr/bin/python3 for python3-websockets) on loopback.
quorvel_add_test(etp_websocket_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/websocketurl_test.cpp ${CMAKE_CURRENT_LIST_DIR}/websocketclient_test.cpp
  LIBS quorvel_etpws LABELS store)

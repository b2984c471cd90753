brindlequay_test(tst_updater SOURCES tst_updater.cpp TestHttpServer.h LIBS bq_platform Qt6::Network)
brindlequay_test(tst_global_hotkey_service SOURCES tst_global_hotkey_service.cpp LIBS bq_platform)

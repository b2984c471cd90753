# The embedded file index.
foreach(suite Query Crawl Live Content Storage)
  string(TOLOWER ${suite} name)
  brindlequay_test(test_index_${name} SOURCES Index${suite}Test.cpp IndexFixture.h LIBS bq_index)
endforeach()
brindlequay_test(test_index_store SOURCES IndexStoreTest.cpp LIBS bq_index)
brindlequay_test(test_index_odd_trees SOURCES IndexOddTreesTest.cpp IndexFixture.h LIBS bq_index)
# The C library's inotify calls stood in for: no instance or watch left.
brindlequay_test(test_index_no_inotify SOURCES IndexNoInotifyTest.cpp IndexFixture.h LIBS bq_index)

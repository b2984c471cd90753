# The embedded file index.
foreach(suite Query Crawl Live Content Storage)
  string(TOLOWER ${suite} name)
  brindlequay_test(test_index_${name} SOURCES Index${suite}Test.cpp IndexFixture.h LIBS bq_index)
endforeach()

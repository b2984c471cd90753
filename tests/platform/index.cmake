# The embedded file index.
foreach(suite query crawl live content)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/index_${suite}_test.cpp)
    brindlequay_test(test_index_${suite} SOURCES index_${suite}_test.cpp IndexFixture.h LIBS bq_index)
  endif()
endforeach()

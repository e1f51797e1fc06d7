# The fake extractor answers like the extractor's command line, from fixtures. The tests and the
# benchmarks both run it, and either may be built without the other, so whichever comes first
# defines it.
if(NOT TARGET fake_extractor)
  add_executable(fake_extractor ${CMAKE_CURRENT_LIST_DIR}/FakeExtractor.cpp)
  target_link_libraries(fake_extractor PRIVATE vellora_settings)
  target_compile_definitions(fake_extractor PRIVATE
                             FAKE_LISTINGS_DIR="${CMAKE_CURRENT_LIST_DIR}/../fixtures/listings"
                             FAKE_PLAYLISTS_DIR="${CMAKE_CURRENT_LIST_DIR}/../fixtures/playlists"
                             CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus")
endif()

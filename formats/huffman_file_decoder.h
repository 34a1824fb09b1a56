// Decoder of compressed planetary archive images (".IMQ"): variable-length records holding a
// label, two histograms, an engineering summary, (in the 1204-byte layout) a line header table,
// and image lines Huffman-coded as first differences. The decoder writes the work file: a
// fixed-record image with an attached SFDU/PDS label, which the attached-label reader reads.
//
// All state of a decode lives in the object, so decoders on different threads never meet; the
// load pipeline still runs one decode at a time because the work file is single for the process.
#pragma once

#include <atomic>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/types.h"

// One node of the decoding tree, fields in the archive decoder's order.
struct DECODE_NODE {
  DECODE_NODE* zero = nullptr;  // child taken on a 0 bit; null in a leaf
  SHORT value = -1;             // -1 inside; in a leaf 1 to 512: next = previous - value
  DECODE_NODE* one = nullptr;   // child taken on a 1 bit; null in a leaf
};

// The two record layouts of an archive file, chosen by the label's RECORD_BYTES value.
struct ArchiveLayout {
  LONG recordBytes;               // R: one work-file record
  LONG imageLines;                // image records that follow the tables
  LONG labelBytes;                // room of the label records in the work file
  int imageHistogramRecords;      // archive records of the image histogram
  int encodingHistogramRecords;   // archive records of the encoding histogram, stored R apart
  int lineHeaderRecords;          // archive records of the line header table (0: none)
  LONG lineHeaderTableBytes;      // room of that table in the work file
  // Label values the work file's label points with (record numbers from 1).
  const char* fileRecords;
  const char* labelRecords;
  const char* imageHistogramPointer;
  const char* engineeringTablePointer;
  const char* lineHeaderTablePointer;
  const char* imagePointer;
};

class HuffmanFileDecoder {
 public:
  // Leaf values run from 1 to 512 (entry k of the encoding histogram belongs to value k + 1).
  static constexpr int kFrequencyCount = 512;
  static constexpr LONG kMaxRecordLength = 2048;  // valid archive record lengths are 1 to 2048
  static constexpr LONG kLargestRecordBytes = 1204;  // R of the larger layout
  // A tree of 512 leaves has 511 inner nodes (one per join).
  static constexpr LONG kMaxInnerNodes = kFrequencyCount - 1;

  HuffmanFileDecoder() = default;
  ~HuffmanFileDecoder();
  HuffmanFileDecoder(const HuffmanFileDecoder&) = delete;
  HuffmanFileDecoder& operator=(const HuffmanFileDecoder&) = delete;

  // Decodes the archive file to the work file. Returns 0, RC_VARIABLE_BLOCK_ERROR (a bad or
  // missing record, a label without RECORD_BYTES), RC_FILE_IO_ERROR (the archive cannot be
  // opened, or is no file), RC_DECODER_NO_MEMORY, RC_HUFFMAN_DECODE_FAILED (a histogram that
  // gives no usable tree), RC_WORK_FILE_WRITE_ERROR (a write, flush or close of the work file
  // failed) or RC_OUTPUT_FILE_OPEN_ERROR (the work file cannot be created, or names the
  // archive). The files are closed whatever the result; the work file stays, holding what was
  // written so far.
  LONG DecodeToFile(const char* archivePath, const char* workFilePath);

  // Builds the decoding tree from 2048 bytes of encoding histogram (512 little-endian 32-bit
  // frequencies; the last is always taken as 0) and keeps it. 0, RC_DECODER_NO_MEMORY, or
  // RC_HUFFMAN_DECODE_FAILED when the frequencies give no tree or a lone leaf.
  LONG InitializeDecoder(const unsigned char* histogram);

  // Decodes one compressed line (at most 2048 bytes) into at most `outputLength` samples with
  // the kept tree; bytes of `decodedLine` after the last decoded sample keep what they held.
  // RC_HUFFMAN_DECODE_FAILED when there is no tree or a length is out of range.
  LONG DecompressLine(const unsigned char* compressedLine, unsigned char* decodedLine,
                      LONG compressedLength, LONG outputLength);

  // The same decode by walking the tree one bit at a time: the plain form of the format's
  // line decode, slower, kept so that tests can hold DecompressLine's fast walk against it.
  LONG DecompressLineBitByBit(const unsigned char* compressedLine, unsigned char* decodedLine,
                              LONG compressedLength, LONG outputLength) const;

  // Releases the kept tree; the count of nodes released.
  LONG FreeDecodeTree();

  // For tests: make the node list, or every node after the first `nodesBeforeFailure`,
  // fail to allocate.
  struct AllocationFault {
    bool failNodeList = false;
    long nodesBeforeFailure = -1;  // -1: never
  };
  void SetAllocationFaultForTesting(const AllocationFault& fault) { allocationFault_ = fault; }
  // A request to stop, looked at between records: once it is set the decode ends with
  // RC_CANCELLED_BY_USER. Null: none.
  void SetStopRequest(const std::atomic<bool>* stop) { stop_ = stop; }

 private:
  LONG DecompressImageFile(const char* archivePath, const char* workFilePath);
  LONG OpenImageFiles();
  LONG CloseImageFiles();

  // Label.
  LONG WritePdsLabel();
  LONG WriteLabelRecord(LONG length, int64_t& labelBytesWritten);
  LONG WriteRecordBytesLines(LONG length, int64_t& labelBytesWritten);
  LONG WriteEditedValue(LONG length, const char* value, int64_t& labelBytesWritten);
  LONG WriteLabelLine(const char* text, size_t length, int64_t& labelBytesWritten);
  LONG DropEncodingObject();

  // Tables before the image.
  LONG CopyImageHistogram();
  LONG ReadEncodingHistogram();
  LONG CopyEngineeringSummary();
  LONG CopyLineHeaderTable();
  LONG DecodeImageLines();

  // Records and output.
  LONG Read_Var(unsigned char* ibuf, LONG room);
  bool ReadRecordChecked(unsigned char* ibuf, LONG room, LONG& length);
  bool Write(const void* data, int64_t size);
  bool WriteBlanks(int64_t count);
  void FlushDiagnostics();

  // Tree.
  DECODE_NODE* huff_tree(const unsigned char* histogram);
  DECODE_NODE* NewTreeNode(SHORT value);
  DECODE_NODE* JoinNodes(LONG* frequencies, DECODE_NODE** nodes, LONG count);
  static void SortFrequencies(LONG* frequencies, DECODE_NODE** nodes, LONG count);
  // The node's place in the object's node store.
  size_t StoreIndexOf(const DECODE_NODE* node) const { return static_cast<size_t>(node - nodeStore_); }
  static void PlaceJoinedNode(LONG* frequencies, DECODE_NODE** nodes, LONG count);
  static void ReleaseForest(DECODE_NODE** nodes, LONG count);
  static LONG FreeTreeNodes(DECODE_NODE* node);
  void BuildNibbleWalks();
  bool dcmprs(const unsigned char* ibuf, unsigned char* obuf, LONG nin, LONG nout);

  const ArchiveLayout& Layout() const;

  // Decode state: one decode at a time per object.
  std::string inputName_, outputName_;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
  // The decode's stderr lines, written in one go at its end (or before a line to stdout, so a
  // terminal shows both in the order they were made): a flush per record costs milliseconds.
  std::string diagnostics_;
  LONG recordBytes_ = 0;  // R, set by the label's RECORD_BYTES line
  bool recordBytesKnown_ = false;
  DECODE_NODE* root_ = nullptr;
  bool badRecord_ = false;
  bool outOfMemory_ = false;
  AllocationFault allocationFault_;
  const std::atomic<bool>* stop_ = nullptr;
  long nodesAllocated_ = 0;

  // The tree walked four bits at a time: for inner node n (the root is 0) and nibble b, entry
  // n * 16 + b gives the leaves those bits pass through and the inner node they end on.
  struct NibbleWalk {
    USHORT next;       // the inner node after the four bits
    UCHAR leaves;      // leaves met on the way (0 to 4)
    UCHAR total;       // their values summed, modulo 256
    UCHAR offsets[4];  // the first 1, 2, 3, 4 of those values summed, modulo 256
  };
  NibbleWalk nibbleWalks_[kMaxInnerNodes * 16] = {};  // valid while root_ is set
  // The tree's nodes: a tree of 512 leaves has 511 inner nodes, and a decode builds one tree.
  // Taken in order by NewTreeNode, given back all at once when the next tree is built.
  static constexpr LONG kStoreSize = 2 * kFrequencyCount - 1;
  DECODE_NODE nodeStore_[kStoreSize] = {};
  USHORT innerIndex_[kStoreSize] = {};  // breadth-first number of each inner node

  // Working buffers of one decode (sizes fixed by the format).
  unsigned char label_[kMaxRecordLength + 1] = {};       // one label record and a terminator
  unsigned char histogram_[kMaxRecordLength] = {};       // 512 frequencies of 4 bytes
  unsigned char compressedLine_[kMaxRecordLength] = {};  // one archive record
  unsigned char decodedLine_[kLargestRecordBytes] = {};  // one work-file record
  // Every sample a compressed line can give (a leaf per bit), and the 3 bytes a nibble's
  // walk writes past the last of them.
  unsigned char lineSamples_[1 + 8 * (kMaxRecordLength - 1) + 3] = {};
};
